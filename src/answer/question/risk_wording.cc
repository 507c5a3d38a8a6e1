#include "src/answer/question/risk_wording.h"

#include <array>
#include <string_view>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/word_list_tests.h"
#include "src/answer/words/word_classes.h"

namespace tolvaran {
namespace {

// Words that ask about harm wherever they stand.
constexpr auto kRiskWords = std::to_array<std::string_view>({
    "risk",          "safe",          "harm",        "risks",        "toxic",       "danger",
    "safety",        "unsafe",        "dangers",     "harmful",      "toxicity",    "dangerous",
    "poisonous",     "risky",         "overdose",    "overdosing",   "safer",       "safest",
    "precaution",    "precautions",   "warnings",    "contraindicated", "contraindication",
    "contraindications", "caution",     "cautions",    "cautious",     "careful",     "downside",
    "downsides",     "drawback",      "drawbacks",   "hazard",       "hazards",     "hazardous"});
// Asking whether two things go together: "does x interact with y", "can I mix x and y", "x and y
// together", besides the verbs of mixing.
constexpr auto kInteractionNouns =
    std::to_array<std::string_view>({"interaction", "interactions", "interference", "together"});
using word_classes::kAvoidingVerbs;
using word_classes::kMixingVerbs;

bool asks_interaction(std::string_view token) {
  return in_word_list(token, kMixingVerbs) || in_word_list(token, kInteractionNouns);
}
// "any issues?", "is that a problem": trouble asked after.
constexpr auto kTroubleNouns =
    std::to_array<std::string_view>({"issue", "issues", "problem", "problems", "concern", "concerns"});
constexpr std::string_view kAny = "any";
constexpr std::string_view kA = "a";
constexpr auto kTroubleSubjects = std::to_array<std::string_view>({"that", "it", "this", "be"});
// Hurting someone, as a thing taken may: "would ginger hurt her", "can it hurt my baby"; not "my
// knees hurt".
constexpr auto kHurtVerbs = std::to_array<std::string_view>({"hurt", "hurts"});
constexpr auto kEffectOrEffects = std::to_array<std::string_view>({"effect", "effects"});
constexpr auto kBadFollowers = std::to_array<std::string_view>({"for", "to"});
using word_classes::kMuchOrMany;
// "any red flags", "what to watch out for": a warning asked for in two words.
constexpr std::string_view kRed = "red";
constexpr auto kFlagWords = std::to_array<std::string_view>({"flag", "flags"});
constexpr std::string_view kWatch = "watch";
constexpr auto kOutWords = std::to_array<std::string_view>({"out"});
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
  if (in_word_list(token, kRiskWords) || asks_interaction(token)) return true;
  if (token == "side") return followed_by(tokens, i, kEffectOrEffects);
  if (in_word_list(token, kHurtVerbs)) {
    return followed_by(tokens, i, word_classes::kOtherPeoplePronouns) ||
           followed_by(tokens, i, word_classes::kAskerPronouns) ||
           followed_by(tokens, i, word_classes::kPossessiveDeterminers);
  }
  if (in_word_list(token, kTroubleNouns)) {
    return i > 0 && (tokens[i - 1] == kAny ||
                     (tokens[i - 1] == kA && i > 1 && in_word_list(tokens[i - 2], kTroubleSubjects)));
  }
  if (token == "bad") return followed_by(tokens, i, kBadFollowers);
  if (token == kRed) return followed_by(tokens, i, kFlagWords);
  if (in_word_list(token, kFlagWords)) return i > 0 && tokens[i - 1] == kRed;
  if (token == kWatch) return followed_by(tokens, i, kOutWords);
  if (token == kWarning) return !followed_by(tokens, i, kSignWords);
  // "avoid ginger", "what to avoid"; not "avoid catching a cold", which asks how to prevent it.
  if (in_word_list(token, kAvoidingVerbs)) return i + 1 >= tokens.size() || !tokens[i + 1].ends_with(kGerundEnding);
  return false;
}

bool is_risk_wording(std::span<const std::string> words) {
  if (words.size() == 2) {
    return (words[0] == "too" && in_word_list(words[1], kMuchOrMany)) ||
           (words[0] == "side" && in_word_list(words[1], kEffectOrEffects)) ||
           (words[0] == kRed && in_word_list(words[1], kFlagWords)) ||
           (words[0] == kWatch && in_word_list(words[1], kOutWords));
  }
  if (words.size() != 1) return false;
  const std::string_view word = words.front();
  return in_word_list(word, kRiskWords) || asks_interaction(word) || in_word_list(word, kAvoidingVerbs) ||
         in_word_list(word, kAllRightWords) || word == kWhile || word == kWarning;
}

}  // namespace tolvaran
