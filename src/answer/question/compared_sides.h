#pragma once
// The two things a question compares: "the difference between X and Y", "X vs Y", "compare X
// and Y", "how does X differ from Y", "is X the same as Y". A word there names a side even when it is also an aspect,
// filler or action word elsewhere ("the difference between affect and effect").
#include <array>
#include <optional>
#include <span>
#include <string>

#include "src/answer/question/subject_phrases.h"

namespace tolvaran {

// The token ranges of the two sides, in question order; none when the question compares
// nothing in one of these forms. A side around "vs" or "versus" (and before "differ") holds the
// word next to it and the words beyond it up to a stopword, filler or aspect word.
std::optional<std::array<TokenRange, 2>> find_compared_sides(std::span<const std::string> tokens);

// Whether the question asks if two things are one: "is a cold the same as the flu", "are a cold
// and the flu the same".
bool asks_if_same(std::span<const std::string> tokens);

// Whether the range is the one word that compares the sides in "X differs from Y": the
// question's verb, not a third thing asked about.
bool is_comparing_verb(std::span<const std::string> tokens, TokenRange range);

// Whether the range lies inside one of the sides.
bool names_compared_side(std::span<const std::string> tokens, TokenRange range);

}  // namespace tolvaran
