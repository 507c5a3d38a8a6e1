#include "src/answer/words/word_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "src/answer/words/function_words.h"

namespace tolvaran {
namespace {

constexpr std::size_t kShortestPluralWord = 4;
// Endings of singular words that only look plural (grass, virus, analysis).
constexpr std::array<std::string_view, 3> kSingularEndings = {"ss", "us", "is"};
// Stems whose plural takes "-es": "boxes", "topazes", "peaches", "dishes".
constexpr std::array<std::string_view, 4> kHissingEndings = {"x", "z", "ch", "sh"};

bool is_ascii(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Verb endings with the stem left after each: "-ing", "-ed", "-es" and "-s".
constexpr std::array<std::string_view, 4> kVerbEndings = {"ing", "ed", "es", "s"};
constexpr std::size_t kShortestStem = 2;

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// "stop", "run": a consonant that doubles before "-ing" ("w", "x", "y" never do) after a single vowel.
bool ends_in_one_vowel_and_consonant(std::string_view word) {
  const std::size_t n = word.size();
  if (n < 2 || is_vowel(word[n - 1]) || std::string_view("wxy").find(word[n - 1]) != std::string_view::npos)
    return false;
  return is_vowel(word[n - 2]) && (n == 2 || !is_vowel(word[n - 3]));
}

// English nouns whose plural changes the word itself.
struct IrregularPlural {
  std::string_view plural;
  std::string_view singular;
};
constexpr auto kIrregularPlurals = std::to_array<IrregularPlural>({
    {"men", "man"},
    {"women", "woman"},
    {"children", "child"},
    {"people", "person"},
    {"feet", "foot"},
    {"teeth", "tooth"},
    {"geese", "goose"},
    {"mice", "mouse"},
});

}  // namespace

std::optional<std::string_view> irregular_singular(std::string_view word) {
  for (const IrregularPlural& irregular : kIrregularPlurals) {
    if (word == irregular.plural) return irregular.singular;
  }
  return std::nullopt;
}

std::vector<std::string> add_plain_verb_forms(std::string_view word) {
  std::vector<std::string> forms;
  if (word.size() < kShortestPluralWord || !is_ascii(word)) return forms;
  const auto add = [&](std::string_view stem, std::string_view ending) {
    std::string form(stem);
    form += ending;
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
  };
  for (const std::string_view ending : kVerbEndings) {
    if (!word.ends_with(ending) || word.size() < ending.size() + kShortestStem) continue;
    const std::string_view stem = word.substr(0, word.size() - ending.size());
    if (ending == "es" || ending == "s") {
      if (ending == "s" && word.ends_with("ss")) break;
      if (word.ends_with("ies")) add(word.substr(0, word.size() - 3), "y");
      add(stem, "");
      break;
    }
    add(stem, "");
    // "running": a doubled last consonant is the inflection's, except the doubled endings that
    // words keep of their own ("mess", "fill", "stuff", "buzz"); "coming": a dropped "e".
    const std::size_t n = stem.size();
    const char last = stem[n - 1];
    if (stem[n - 2] == last && !is_vowel(last) && std::string_view("slfz").find(last) == std::string_view::npos)
      add(stem.substr(0, n - 1), "");
    add(stem, "e");
    break;
  }
  return forms;
}

std::vector<std::string> add_verb_forms(std::string_view phrase) {
  const std::size_t space = phrase.find(' ');
  if (space == std::string_view::npos) return {};
  const std::string_view rest = phrase.substr(space);
  std::vector<std::string> forms = add_plain_verb_forms(phrase.substr(0, space));
  for (std::string& form : forms) form += rest;
  return forms;
}

std::vector<std::string> add_word_forms(std::string_view phrase) {
  const std::size_t space = phrase.rfind(' ');
  const std::size_t word_start = space == std::string_view::npos ? 0 : space + 1;
  const std::string_view head = phrase.substr(0, word_start);
  const std::string_view word = phrase.substr(word_start);

  std::vector<std::string> forms;
  if (word.size() < kShortestPluralWord || !is_ascii(word)) return forms;
  if (std::any_of(kSingularEndings.begin(), kSingularEndings.end(),
                  [word](std::string_view ending) { return word.ends_with(ending); }))
    return forms;

  const auto add = [&](std::size_t cut, std::string_view ending) {
    std::string form(head);
    form += word.substr(0, word.size() - cut);
    form += ending;
    forms.push_back(std::move(form));
  };
  if (word.ends_with("ies")) add(3, "y");
  if (!word.ends_with("es")) {
    if (word.ends_with('s')) add(1, "");
    return forms;
  }
  // "-es" is a plural ending only after a hissing sound or an "o" ("boxes", "dishes",
  // "tomatoes"); after an "s" the "e" may be the word's own ("doses", "buses"), and after any
  // other letter it is ("spices", "ages"): cutting it there finds other words.
  const std::string_view stem = word.substr(0, word.size() - 2);
  const bool hissing = std::any_of(kHissingEndings.begin(), kHissingEndings.end(),
                                   [stem](std::string_view ending) { return stem.ends_with(ending); });
  if (hissing || stem.ends_with('o')) {
    add(2, "");
    add(1, "");
  } else if (stem.ends_with('s')) {
    add(1, "");
    add(2, "");
  } else {
    add(1, "");
  }
  return forms;
}

std::vector<std::string> add_possessive_forms(std::string_view phrase) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start <= phrase.size();) {
    const std::size_t space = std::min(phrase.find(' ', start), phrase.size());
    words.push_back(phrase.substr(start, space - start));
    start = space + 1;
  }
  std::vector<std::string> forms;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.size() < 2 || !is_ascii(word) || word.find('\'') != std::string_view::npos) continue;
    std::string form;
    for (std::size_t j = 0; j < words.size(); ++j) {
      if (j > 0) form += ' ';
      if (j != i) {
        form += words[j];
        continue;
      }
      form += word.ends_with('s') ? word.substr(0, word.size() - 1) : word;
      form += "'s";
    }
    forms.push_back(std::move(form));
  }
  return forms;
}

std::vector<std::string> add_gerund_forms(std::string_view phrase) {
  const std::size_t space = std::min(phrase.find(' '), phrase.size());
  const std::string_view verb = phrase.substr(0, space);
  const std::string_view rest = phrase.substr(space);
  if (verb.size() < 2 || !is_ascii(verb)) return {};
  const auto gerund = [rest](std::string stem) { return (stem += function_words::kGerundEnding) += rest; };
  std::vector<std::string> forms{gerund(std::string(verb))};
  if (verb.ends_with('e') && !verb.ends_with("ee")) {
    forms.push_back(gerund(std::string(verb.substr(0, verb.size() - 1))));
  } else if (ends_in_one_vowel_and_consonant(verb)) {
    forms.push_back(gerund(std::string(verb) + verb.back()));
  }
  return forms;
}

}  // namespace tolvaran
