#pragma once
// Weights of question phrases: how much a phrase counts when facts are matched against it.
namespace tolvaran {

inline constexpr float kSubjectPhraseWeight = 1.0f;
inline constexpr float kContentWordWeight = 0.6f;   // leftover word outside every list
inline constexpr float kRelationWordWeight = 0.5f;  // leftover word inside the relation phrase
inline constexpr float kFillerWordWeight = 0.1f;    // leftover filler or aspect word
inline constexpr float kAspectPhraseWeight = 0.3f;

}  // namespace tolvaran
