#pragma once
// The engine's text of a double: the shortest digits that read back as the same value, with at
// least one digit after the point ("1.0"), and exponent form ("1e16", "1.5e-5") when the
// magnitude is at least 1e16 or below 1e-4 and not zero. "NaN", "inf" and "-inf" otherwise.
#include <string>

namespace orvalin {

std::string format_f64(double value);

}  // namespace orvalin
