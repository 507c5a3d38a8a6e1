#include "src/answer/question/risk_wording.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/word_list_tests.h"

namespace tolvaran {
namespace {

// Words that ask about harm wherever they stand.
constexpr auto kRiskWords = std::to_array<std::string_view>({
    "risk",          "safe",          "harm",        "risks",        "toxic",       "danger",
    "safety",        "unsafe",        "dangers",     "harmful",      "toxicity",    "dangerous",
    "poisonous",     "risky",         "hurt",        "hurts",        "overdose",    "overdosing",
    "precaution",    "precautions",   "warning",     "warnings",     "contraindicated",
    "contraindication", "contraindications"});
// Asking whether two things go together: "does x interact with y", "can I mix x and y".
constexpr auto kInteractionWords = std::to_array<std::string_view>({
    "interact",    "interacts",  "interacting", "interaction", "interactions", "interfere",
    "interferes",  "interfering", "interference", "mix",        "mixes",        "mixing",
    "mixed",       "combine",    "combines",    "combining",   "combined",     "together"});
constexpr auto kAvoidWords = std::to_array<std::string_view>({"avoid", "avoided", "avoiding"});
// States in which what is otherwise harmless may not be: "while pregnant", "during pregnancy".
constexpr auto kStateWords =
    std::to_array<std::string_view>({"pregnant", "pregnancy", "breastfeeding", "nursing", "lactation"});
// "x while on y", "while pregnant": what is taken alongside something else.
constexpr std::string_view kWhile = "while";
constexpr auto kYesNoOpeners = std::to_array<std::string_view>(
    {"is", "are", "am", "can", "could", "should", "would", "will", "do", "does", "may"});
// "can I take x with y", "can x be taken with y": a verb of taking, then what it is taken with or
// beside.
constexpr auto kTakingWords = join_word_lists(
    kTakingVerbForms, std::to_array<std::string_view>({"took", "have", "having", "give", "giving", "given"}));
constexpr auto kBesideWords = std::to_array<std::string_view>({"with", "alongside", "if"});
constexpr auto kEffectOrEffects = std::to_array<std::string_view>({"effect", "effects"});
constexpr auto kBadFollowers = std::to_array<std::string_view>({"for", "to"});
constexpr auto kMuchOrMany = std::to_array<std::string_view>({"much", "many"});
// "should I stop taking x before surgery".
constexpr auto kStoppingWords = std::to_array<std::string_view>({"stop", "stopping", "quit"});
// "who should not take x", "any reason not to use x": taking refused, with "to" or "be" between.
constexpr auto kRefusals = std::to_array<std::string_view>({"not", "never"});
constexpr auto kRefusalLinks = std::to_array<std::string_view>({"to", "be"});
// "can x cause problems with y".
constexpr auto kCausingWords = std::to_array<std::string_view>({"cause", "causes", "causing"});
constexpr auto kTroubleWords = std::to_array<std::string_view>({"problem", "problems", "issues", "trouble"});
// Those for whom what is harmless to others may not be: "can kids take x", "can I give my baby x".
constexpr auto kVulnerableTakers = std::to_array<std::string_view>(
    {"kid", "kids", "child", "children", "baby", "babies", "infant", "infants", "toddler", "toddlers", "teen",
     "teens", "teenager", "teenagers", "elderly"});
constexpr auto kGivingWords = std::to_array<std::string_view>({"give", "giving", "given"});
// Medicines in general: what a thing is taken alongside ("does x interfere with any medicine",
// "what medications does x interact with"), not the thing asked about.
constexpr auto kMedicinesInGeneral = std::to_array<std::string_view>(
    {"medicine", "medicines", "medication", "medications", "drug", "drugs", "prescription", "prescriptions"});
constexpr auto kMedicineKinds =
    std::to_array<std::string_view>({"anticoagulant", "anticoagulants", "thinner", "thinners"});
// "x with blood thinners", "x and my medication": a medicine taken beside what is named.
constexpr auto kBesideMedicineLinks = std::to_array<std::string_view>({"with", "and", "on", "alongside", "plus"});
constexpr auto kMedicineQualifiers =
    std::to_array<std::string_view>({"my", "any", "other", "some", "a", "his", "her", "their", "blood"});
// Medicines that a caution is likely about whenever they are named: "ginger blood thinner".
constexpr auto kBloodThinning = std::to_array<std::string_view>({"thinner", "thinners"});
constexpr auto kAnticoagulants = std::to_array<std::string_view>({"anticoagulant", "anticoagulants"});

bool takes_with_something(std::span<const std::string> tokens) {
  bool taking = false;
  for (const std::string& token : tokens) {
    if (taking && in_word_list(token, kBesideWords)) return true;
    taking = taking || in_word_list(token, kTakingWords);
  }
  return false;
}

bool stops_taking(std::span<const std::string> tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (in_word_list(tokens[i], kStoppingWords) && in_word_list(tokens[i + 1], kTakingWords)) return true;
  }
  return false;
}

bool is_medicine_word(std::string_view word) {
  return in_word_list(word, kMedicinesInGeneral) || in_word_list(word, kMedicineKinds);
}

bool refuses_taking(std::span<const std::string> tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!in_word_list(tokens[i], kRefusals)) continue;
    const std::size_t verb = in_word_list(tokens[i + 1], kRefusalLinks) ? i + 2 : i + 1;
    if (verb < tokens.size() && in_word_list(tokens[verb], kTakingWords)) return true;
  }
  return false;
}

bool causes_trouble(std::span<const std::string> tokens) {
  return std::ranges::any_of(kCausingWords,
                             [tokens](std::string_view word) { return has_word_pair(tokens, word, kTroubleWords); });
}

// A yes/no question whose taking verb follows one of those ("can kids take x") or that gives
// something to one ("can I give my baby x").
bool vulnerable_takes(std::span<const std::string> tokens) {
  if (tokens.empty() || !in_word_list(tokens.front(), kYesNoOpeners)) return false;
  if (has_word_from(tokens, kGivingWords) && has_word_from(tokens, kVulnerableTakers)) return true;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (in_word_list(tokens[i], kTakingWords) && in_word_list(tokens[i - 1], kVulnerableTakers)) return true;
  }
  return false;
}

// A medicine named beside something else ("x with blood thinners", "x and my medication"), or a
// blood thinner named at all.
bool names_medicine_beside(std::span<const std::string> tokens) {
  if (has_word_from(tokens, kAnticoagulants) || has_word_pair(tokens, "blood", kBloodThinning)) return true;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!in_word_list(tokens[i], kBesideMedicineLinks)) continue;
    std::size_t next = i + 1;
    while (next < tokens.size() && next <= i + 2 && in_word_list(tokens[next], kMedicineQualifiers)) ++next;
    if (next < tokens.size() && is_medicine_word(tokens[next])) return true;
  }
  return false;
}

bool asks_leave(std::span<const std::string> tokens) {
  return !tokens.empty() && in_word_list(tokens.front(), kYesNoOpeners) && has_word_from(tokens, kAllRightWords);
}

}  // namespace

bool asks_about_risk(std::span<const std::string> tokens) {
  return has_word_from(tokens, kRiskWords) || has_word_pair(tokens, "side", kEffectOrEffects) ||
         has_word_pair(tokens, "bad", kBadFollowers) || has_word_pair(tokens, "too", kMuchOrMany) ||
         has_word_from(tokens, kInteractionWords) || has_word_from(tokens, kAvoidWords) ||
         has_word_from(tokens, kStateWords) || std::find(tokens.begin(), tokens.end(), kWhile) != tokens.end() ||
         asks_leave(tokens) || takes_with_something(tokens) || stops_taking(tokens) || refuses_taking(tokens) ||
         causes_trouble(tokens) || vulnerable_takes(tokens) || names_medicine_beside(tokens);
}

bool is_risk_circumstance(std::span<const std::string> words) {
  if (words.size() != 1) return false;
  const std::string_view word = words.front();
  return in_word_list(word, kStateWords) || is_medicine_word(word) || in_word_list(word, kVulnerableTakers);
}

bool is_risk_wording(std::span<const std::string> words) {
  if (words.size() == 2) {
    return (words[0] == "too" && in_word_list(words[1], kMuchOrMany)) ||
           (words[0] == "side" && in_word_list(words[1], kEffectOrEffects));
  }
  if (words.size() != 1) return false;
  const std::string_view word = words.front();
  return in_word_list(word, kRiskWords) || in_word_list(word, kInteractionWords) || in_word_list(word, kAvoidWords) ||
         in_word_list(word, kAllRightWords) || word == kWhile;
}

bool names_medicines(std::span<const std::string> words) {
  return words.size() == 1 && in_word_list(words.front(), kMedicinesInGeneral);
}

}  // namespace tolvaran
