/*
 * Compares words and relation names for candidate scoring, exactly and case by case, without
 * keeping any state. One test checks a question phrase against a fact's tokens, one reduces tokens
 * to a comparable list of stems, and one recognises a passive relation name by its ending.
 */
#include "src/answer/scoring/candidate_word_tests.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "src/search/stemming.h"

namespace tolvaran {
namespace {

// Endings that turn an active relation stem into its passive (tested in this order).
constexpr std::array<std::string_view, 4> kPassiveEndings = {"D_BY", "ED_BY", "ED_IN", "D_IN"};

bool position_matched(const QuestionPhrase& phrase, std::size_t i, std::span<const std::string> tokens) {
  const std::string& word = phrase.words[i];
  const WordSet* alternatives =
      i < phrase.alternatives.size() && !phrase.alternatives[i].empty() ? &phrase.alternatives[i] : nullptr;
  return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
    return token == word || (alternatives != nullptr && alternatives->contains(token));
  });
}

}  // namespace

// Order and adjacency don't count, and one token may match several positions. A phrase without
// words matches everything.
bool phrase_in_tokens(const QuestionPhrase& phrase, std::span<const std::string> tokens) {
  for (std::size_t i = 0; i < phrase.words.size(); ++i) {
    if (!position_matched(phrase, i, tokens)) return false;
  }
  return true;
}

std::vector<std::string> sorted_stems(std::span<const std::string> tokens, std::span<const std::string_view> excluded) {
  std::vector<std::string> stems;
  stems.reserve(tokens.size());
  for (const std::string& token : tokens) {
    // Exclusion looks at the token before stemming, so `excluded` must hold full words, not stems.
    if (std::find(excluded.begin(), excluded.end(), token) != excluded.end()) continue;
    stems.push_back(stem_word(token));
  }
  // Sorting brings equal stems together, which std::unique needs to drop every repeat.
  std::sort(stems.begin(), stems.end());
  stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
  return stems;
}

bool is_passive_form(std::string_view name, std::string_view other) {
  // CAUSES loses its S, so CAUSED_BY leaves D_BY; CONTAINS becomes CONTAIN, so CONTAINED_IN leaves
  // ED_IN.
  const std::string_view base = name.ends_with('S') ? name.substr(0, name.size() - 1) : name;
  if (!other.starts_with(base)) return false;
  const std::string_view ending = other.substr(base.size());
  return std::find(kPassiveEndings.begin(), kPassiveEndings.end(), ending) != kPassiveEndings.end();
}

}  // namespace tolvaran
