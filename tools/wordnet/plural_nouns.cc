#include "tools/wordnet/plural_nouns.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "base/text/ascii.h"

namespace tolvaran::wordnet {
namespace {

struct Detachment {
  std::string_view ending;
  std::string_view replacement;
};

constexpr auto kDetachments = std::to_array<Detachment>(
    {{"s", ""}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"ies", "y"}});

// Singular nouns of the database whose singular-looking stem is a noun too ("specie", "mean",
// "link", "crossroad"): each is "a species", "a means", "a links" (a golf course).
constexpr auto kSingularsThatLookPlural = std::to_array<std::string_view>(
    {"species", "genus", "gens", "means", "links", "works", "glassworks", "ironworks", "metalworks", "crossroads",
     "bellows", "innings", "shambles", "mews", "corps", "taxis", "thrips", "indris", "kurus", "lats",
     "silversides"});

constexpr std::size_t kShortestSingular = 3;

bool is_lower_case(std::string_view word) {
  return std::ranges::none_of(word, is_ascii_upper);
}

// The words of a noun before " of " or " per ", which head it: "grains" of "grains of paradise",
// "miles" of "miles per hour".
std::string phrase_head(const std::string& noun) {
  for (const std::string_view joint : {" of ", " per "}) {
    if (const std::size_t at = noun.find(joint); at != std::string::npos) return noun.substr(0, at);
  }
  return noun;
}

// Words that join the words of a noun into a phrase whose head is not its last word.
constexpr auto kJoiningWords = std::to_array<std::string_view>(
    {"and", "or", "at", "by", "for", "from", "in", "into", "on", "over", "to", "under", "with", "&"});

bool last_word_heads(std::string_view lemma) {
  if (lemma.empty() || (lemma[0] >= '0' && lemma[0] <= '9')) return false;
  for (std::size_t at = 0; at < lemma.size();) {
    std::size_t end = lemma.find(' ', at);
    if (end == std::string_view::npos) end = lemma.size();
    const std::string_view word = lemma.substr(at, end - at);
    if (std::find(kJoiningWords.begin(), kJoiningWords.end(), word) != kJoiningWords.end()) return false;
    at = end + 1;
  }
  return true;
}

bool looks_singular(std::string_view lemma) {
  return lemma.ends_with("works") ||
         std::find(kSingularsThatLookPlural.begin(), kSingularsThatLookPlural.end(), lemma) !=
             kSingularsThatLookPlural.end();
}

// The sense of the database's usage label for words used in the plural.
bool is_plural_label(const Synset& synset) { return !synset.words.empty() && synset.words[0] == "plural"; }

bool ends_as_plural(std::string_view word) {
  return word.ends_with('s') && !word.ends_with("ss") && !looks_singular(ascii_lowered(word));
}

}  // namespace

PluralNouns::PluralNouns(const Dictionary& dictionary) {
  // Nouns written lower-case: a singular that is only a name ("Anu", "Ga") makes no plural.
  std::unordered_set<std::string> common_nouns;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    for (const std::string& word : synset.words) {
      if (is_lower_case(word)) common_nouns.insert(word);
    }
  }
  std::unordered_map<std::string, std::vector<std::string>> exceptions;
  for (const ExceptionEntry& entry : dictionary.exceptions) {
    if (entry.pos != 'n') continue;
    auto& lemmas = exceptions[ascii_lowered(entry.form)];
    for (const std::string& lemma : entry.lemmas) lemmas.push_back(ascii_lowered(lemma));
  }
  const auto is_singular_of = [&](const std::string& singular, const std::string& lemma) {
    return singular != lemma && singular.size() >= kShortestSingular && common_nouns.contains(singular);
  };
  const auto plural_form = [&](const std::string& lemma) {
    if (!lemma.ends_with('s') || lemma.ends_with("ss") || looks_singular(lemma)) return false;
    bool plural = lemma.ends_with("ics");
    if (const auto found = exceptions.find(lemma); !plural && found != exceptions.end()) {
      plural = std::any_of(found->second.begin(), found->second.end(),
                           [&](const std::string& singular) { return is_singular_of(singular, lemma); });
    }
    for (const Detachment& rule : kDetachments) {
      if (plural) break;
      if (!lemma.ends_with(rule.ending)) continue;
      std::string singular = lemma.substr(0, lemma.size() - rule.ending.size());
      singular += rule.replacement;
      plural = is_singular_of(singular, lemma);
    }
    return plural;
  };
  for (const std::string& noun : common_nouns) {
    // "grains of paradise" is plural as "grains" is, "miles per hour" as "miles"; "field of
    // operations" singular as "field".
    const std::string lemma = phrase_head(noun);
    const std::size_t space = lemma.rfind(' ');
    if (plural_form(lemma) ||
        (space != std::string::npos && last_word_heads(lemma) && plural_form(lemma.substr(space + 1)))) {
      plurals_.insert(noun);
    }
  }
  std::unordered_set<std::uint32_t> plural_labels;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos == 'n' && is_plural_label(synset)) plural_labels.insert(synset.offset);
  }
  for (std::size_t i = 0; i < dictionary.synsets.size(); ++i) {
    const Synset& synset = dictionary.synsets[i];
    if (synset.pos != 'n' || synset.gloss.find("singular") != std::string::npos) continue;
    const bool labelled = std::any_of(synset.pointers.begin(), synset.pointers.end(), [&](const Pointer& pointer) {
      return pointer.symbol == ";u" && pointer.target_pos == 'n' && plural_labels.contains(pointer.target_offset);
    });
    if (labelled) labelled_.insert(i);
  }
}

bool PluralNouns::labelled(std::size_t synset, std::string_view word) const {
  return labelled_.contains(synset) && ends_as_plural(word);
}

bool PluralNouns::contains(std::string_view word) const { return plurals_.contains(ascii_lowered(word)); }

}  // namespace tolvaran::wordnet
