/*
 * Checks the exact text format_f64 gives for ordinary, extreme and non-finite doubles.
 */
#include "engine/json/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvalin {
namespace {

// Plain digits run from 0.0001 up to just below 1e16; 0.00001 and 1e16 already switch to an
// exponent.
TEST(NumberText, ShortestDigitsWithAPointOrAnExponent) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {1.25e-7, "1.25e-7"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {-1.5e300, "-1.5e300"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
  };
  // Comparing text tells -0.0 from 0.0 and lets NaN be checked, which equals nothing as a number.
  for (const auto& [value, text] : cases) EXPECT_EQ(format_f64(value), text) << text;
}

}  // namespace
}  // namespace orvalin
