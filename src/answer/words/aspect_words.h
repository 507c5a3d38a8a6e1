#pragma once
// Words that name an aspect of a subject (its benefits, risks, uses...) rather than a subject.
#include <array>
#include <string_view>

namespace tolvaran {

inline constexpr auto kAspectWords = std::to_array<std::string_view>({
    "benefit",   "benefits", "effect",  "effects",  "risk",       "risks",        "cause",        "causes",
    "symptom",   "symptoms", "use",     "uses",     "danger",     "dangers",      "health",       "safety",
    "purpose",   "purposes", "reason",  "reasons",  "advantage",  "advantages",   "disadvantage", "disadvantages",
    "role",      "impact",   "impacts", "significance", "importance", "value",      "caution",      "cautions",
    "downside",  "downsides", "drawback", "drawbacks", "hazard",     "hazards"});
static_assert(kAspectWords.size() == 38);

// True when the text has at least one token and every token is an aspect word or a stopword:
// "health benefits", "the risks" and "uses" are; "benefits of garlic" and "" are not.
bool is_aspect_word(std::string_view text);

}  // namespace tolvaran
