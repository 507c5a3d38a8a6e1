#include "src/answer/question/word_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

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

}  // namespace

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

}  // namespace tolvaran
