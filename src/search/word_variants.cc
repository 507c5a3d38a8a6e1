#include "src/search/word_variants.h"

#include <algorithm>
#include <array>
#include <string>

#include "src/search/stemming.h"

namespace tolvaran {
namespace {

// What may follow a shared stem in the longer stem (the derivational suffixes that the
// stemmer keeps). Longer rests are never accepted.
constexpr std::array<std::string_view, 14> kVariantEndings = {"t",   "at",  "al",  "iv",  "ate",  "ion",   "ori",
                                                              "ant", "ent", "abl", "ful", "ment", "ation", "atori"};

constexpr std::size_t kShortestSharedStem = 5;

// Adjectives in -ic and their -ics/-ical relatives name different things from other
// derivations of the same stem (toxic, toxicity).
bool in_ic_class(std::string_view word) {
  return word.ends_with("ic") || word.ends_with("ics") || word.ends_with("ical");
}

}  // namespace

bool is_word_variant(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (in_ic_class(a) != in_ic_class(b)) return false;

  const std::string stem_a = stem_word(a);
  const std::string stem_b = stem_word(b);
  if (stem_a == stem_b) return true;

  const std::string_view shorter = stem_a.size() <= stem_b.size() ? stem_a : stem_b;
  const std::string_view longer = stem_a.size() <= stem_b.size() ? stem_b : stem_a;
  if (shorter.size() < kShortestSharedStem || !longer.starts_with(shorter)) return false;
  const std::string_view rest = longer.substr(shorter.size());
  return std::find(kVariantEndings.begin(), kVariantEndings.end(), rest) != kVariantEndings.end();
}

}  // namespace tolvaran
