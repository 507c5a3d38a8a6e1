#pragma once
// The two things a question compares: "the difference between X and Y", "X vs Y", "compare X
// and Y", "how does X differ from Y". A word there names a side even when it is also an aspect,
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

// Whether the range lies inside one of the sides.
bool names_compared_side(std::span<const std::string> tokens, TokenRange range);

}  // namespace tolvaran
