#pragma once
// The sets of function words that several readings of a question test for, each word set once:
// pronouns by whom they name, the auxiliaries that ask, the verbs of avoiding and of acting
// together, the words that compare, words of degree and the nouns of advice and of what helps.
#include <array>
#include <string_view>

namespace tolvaran::word_classes {

// Subject pronouns of whoever may take something: "what can i take", "what should he give".
inline constexpr auto kPersonPronouns = std::to_array<std::string_view>({"i", "you", "we", "he", "she", "they"});
// The asker and whoever they speak to, in any case, with the asker's contractions ("im", "ive").
inline constexpr auto kAskerPronouns =
    std::to_array<std::string_view>({"i", "me", "we", "us", "you", "im", "ive", "one"});
// Someone besides the asker: "can he take", "is it ok for someone on warfarin".
inline constexpr auto kOtherPeoplePronouns = std::to_array<std::string_view>(
    {"he", "she", "him", "her", "his", "hers", "someone", "somebody", "anyone", "anybody"});
// Determiners that say whose a thing is: "my nan", "his smoothie".
inline constexpr auto kPossessiveDeterminers =
    std::to_array<std::string_view>({"my", "his", "her", "our", "your", "their"});
// Pronouns of some thing not named: "anything for it", "something natural".
inline constexpr auto kSomethingPronouns = std::to_array<std::string_view>({"anything", "something"});
// "they" and "them", which name people or things alike.
inline constexpr auto kTheyPronouns = std::to_array<std::string_view>({"they", "them"});

// Words that ask an open question: "what helps", "how do i", "which one".
inline constexpr auto kQuestionWords =
    std::to_array<std::string_view>({"what", "which", "who", "whom", "whose", "how", "why", "where"});

// Auxiliaries that open a question: "can i take", "would ginger help".
inline constexpr auto kAskingAuxiliaries =
    std::to_array<std::string_view>({"do", "does", "did", "can", "could", "should", "would", "will"});

// Verbs of keeping away from something: "avoid ginger", "what to avoid".
inline constexpr auto kAvoidingVerbs = std::to_array<std::string_view>({"avoid", "avoided", "avoiding"});
// Verbs of acting together on something: "mix x with y", "does x interact with y", "can x mess
// with y".
inline constexpr auto kMixingVerbs = std::to_array<std::string_view>(
    {"interact", "interacts", "interacting", "interfere", "interferes", "interfering", "mix", "mixes", "mixing", "mixed",
     "combine", "combines", "combining", "combined", "mess", "messes", "messing", "react", "reacts"});

// Words that set two things side by side: "the difference between", "ginger vs turmeric". Not
// "same", which asks as often when ("at the same time") as whether two things are one.
inline constexpr auto kComparingWords = std::to_array<std::string_view>(
    {"difference", "differences", "different", "differ", "differs", "versus", "vs", "compare", "compared", "comparing"});

// The words after "how" or "too" that ask an amount: "how much", "too many".
inline constexpr auto kMuchOrMany = std::to_array<std::string_view>({"much", "many"});

// Nouns of advice asked for: "any ideas?", "tips for getting to sleep".
inline constexpr auto kAdviceNouns =
    std::to_array<std::string_view>({"idea", "ideas", "suggestion", "suggestions", "advice", "tips"});

// Words of degree that may stand between a verb and what it says: "is a bit low", "are really
// sore", "when it's so cold".
inline constexpr auto kDegreeWords = std::to_array<std::string_view>(
    {"a", "bit", "little", "very", "really", "quite", "so", "too", "pretty", "still", "always", "kinda", "super"});

// Nouns of what helps a trouble: "any remedy", "a natural fix".
inline constexpr auto kRemedyNouns = std::to_array<std::string_view>(
    {"remedy", "remedies", "cure", "cures", "treatment", "treatments", "fix", "fixes"});

}  // namespace tolvaran::word_classes
