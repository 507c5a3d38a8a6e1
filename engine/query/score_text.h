#pragma once
// The text of a 32-bit float in debug texts: the fewest digits that read back as the same
// float, in plain decimal notation without an exponent (2 for 2.0, 0.5, 1.5). "NaN", "inf" and
// "-inf" for the values that have no digits.
#include <string>

namespace orvalin {

std::string format_score(float value);

}  // namespace orvalin
