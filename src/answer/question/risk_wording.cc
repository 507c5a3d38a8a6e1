#include "src/answer/question/risk_wording.h"

#include <array>
#include <string_view>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/word_list_tests.h"

namespace tolvaran {
namespace {

// Words that ask about harm wherever they stand.
constexpr auto kRiskWords = std::to_array<std::string_view>({
    "risk",          "safe",          "harm",        "risks",        "toxic",       "danger",
    "safety",        "unsafe",        "dangers",     "harmful",      "toxicity",    "dangerous",
    "poisonous",     "risky",         "overdose",    "overdosing",   "safer",       "safest",
    "precaution",    "precautions",   "warnings",    "contraindicated", "contraindication",
    "contraindications"});
// Asking whether two things go together: "does x interact with y", "can I mix x and y".
constexpr auto kInteractionWords = std::to_array<std::string_view>({
    "interact",    "interacts",  "interacting", "interaction", "interactions", "interfere",
    "interferes",  "interfering", "interference", "mix",        "mixes",        "mixing",
    "mixed",       "combine",    "combines",    "combining",   "combined",     "together"});
constexpr auto kAvoidWords = std::to_array<std::string_view>({"avoid", "avoided", "avoiding"});
constexpr auto kEffectOrEffects = std::to_array<std::string_view>({"effect", "effects"});
constexpr auto kBadFollowers = std::to_array<std::string_view>({"for", "to"});
constexpr auto kMuchOrMany = std::to_array<std::string_view>({"much", "many"});
// "warning signs of anemia" asks for symptoms.
constexpr std::string_view kWarning = "warning";
constexpr auto kSignWords = std::to_array<std::string_view>({"sign", "signs"});
using function_words::kGerundEnding;
constexpr std::string_view kWhile = "while";

bool followed_by(std::span<const std::string> tokens, std::size_t i, WordList followers) {
  return i + 1 < tokens.size() && in_word_list(tokens[i + 1], followers);
}

}  // namespace

bool is_risk_word_at(std::span<const std::string> tokens, std::size_t i) {
  if (i >= tokens.size()) return false;
  const std::string& token = tokens[i];
  if (in_word_list(token, kRiskWords) || in_word_list(token, kInteractionWords)) return true;
  if (token == "side") return followed_by(tokens, i, kEffectOrEffects);
  if (token == "bad") return followed_by(tokens, i, kBadFollowers);
  if (token == kWarning) return !followed_by(tokens, i, kSignWords);
  // "avoid ginger", "what to avoid"; not "avoid catching a cold", which asks how to prevent it.
  if (in_word_list(token, kAvoidWords)) return i + 1 >= tokens.size() || !tokens[i + 1].ends_with(kGerundEnding);
  return false;
}

bool is_risk_wording(std::span<const std::string> words) {
  if (words.size() == 2) {
    return (words[0] == "too" && in_word_list(words[1], kMuchOrMany)) ||
           (words[0] == "side" && in_word_list(words[1], kEffectOrEffects));
  }
  if (words.size() != 1) return false;
  const std::string_view word = words.front();
  return in_word_list(word, kRiskWords) || in_word_list(word, kInteractionWords) || in_word_list(word, kAvoidWords) ||
         in_word_list(word, kAllRightWords) || word == kWhile || word == kWarning;
}

}  // namespace tolvaran
