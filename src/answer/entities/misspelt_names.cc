/*
 * Replaces tokens in place, so their number and order stay as they were. The letter tests come
 * first, and the modules are searched only for a token with a single candidate.
 */
#include "src/answer/entities/misspelt_names.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/held_targets.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr std::size_t kShortestRespelt = 5;

// Whether `a` becomes `b` by leaving out, adding or changing one letter, or by swapping two
// letters side by side.
bool one_letter_apart(std::string_view a, std::string_view b) {
  // Past this check, words of equal length differ somewhere, which keeps start + 1 within both
  // when they are cut below.
  if (a == b) return false;
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t start = 0;
  while (start < a.size() && a[start] == b[start]) ++start;
  // "warfrin" and "warfarin" part at index 4: skipping the longer word's "a" leaves "rin" in both.
  if (a.size() < b.size()) return a.substr(start) == b.substr(start + 1);
  if (a.substr(start + 1) == b.substr(start + 1)) return true;
  // "gigner" and "ginger" part at index 2, where "gn" mirrors "ng" and "er" follows in both.
  return start + 1 < a.size() && a[start] == b[start + 1] && a[start + 1] == b[start] &&
         a.substr(start + 2) == b.substr(start + 2);
}

bool may_be_misspelt(const std::string& word) {
  return word.size() >= kShortestRespelt && !is_stopword(word) &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::vector<std::string> respell_held_names(const KnowledgeBase& base, std::vector<std::string> tokens) {
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  for (std::string& token : tokens) {
    if (!may_be_misspelt(token)) continue;
    const std::string* meant = nullptr;
    bool alone = true;
    for (const std::string& name : targets->one_word_names()) {
      if (name.size() < kShortestRespelt || !one_letter_apart(token, name)) continue;
      // A second match makes this false for good, since meant is not reset within a token.
      alone = meant == nullptr;
      meant = &name;
    }
    if (meant == nullptr || !alone || !find_phrase_entities(base, token).empty()) continue;
    token = *meant;
  }
  return tokens;
}

}  // namespace tolvaran
