// The line walker: line ends with and without "\r", a missing final "\n", empty lines kept, and
// the first error stopping the walk.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/text/lines.h"

namespace tolvaran {
namespace {

using Lines = std::vector<std::pair<std::size_t, std::string>>;

// Gathers what the walker hands to its callback as (number, text) pairs. The callback cannot fail,
// so an error from the walk itself fails the test here, and the lines seen so far are still
// returned for comparison.
Lines lines_of(std::string_view text) {
  Lines lines;
  const Result<void> walked = for_each_text_line(text, [&](std::string_view line, std::size_t number) -> Result<void> {
    lines.emplace_back(number, std::string(line));
    return {};
  });
  EXPECT_TRUE(walked.has_value());
  return lines;
}

TEST(ForEachTextLine, SplitsOnEveryLineEnd) {
  struct Case {
    std::string_view text;
    Lines expected;
  };
  // Numbers start at 1, and a final "\n" opens no further line. A "\r" is dropped before "\n" and
  // also at the very end of the text, so "\r\n\r" is two empty lines, while the "\r" inside "a\rb"
  // stays.
  for (const Case& c : {Case{"", {}},
                        Case{"a", {{1, "a"}}},
                        Case{"a\n", {{1, "a"}}},
                        Case{"a\r\nb\r\n", {{1, "a"}, {2, "b"}}},
                        Case{"a\n\n\nb", {{1, "a"}, {2, ""}, {3, ""}, {4, "b"}}},
                        Case{"\r\n\r", {{1, ""}, {2, ""}}},
                        Case{"a\rb\n", {{1, "a\rb"}}}}) {
    EXPECT_EQ(lines_of(c.text), c.expected) << ::testing::PrintToString(std::string(c.text));
  }
}

TEST(ForEachTextLine, StopsAtTheFirstError) {
  std::vector<std::size_t> seen;
  const Result<void> walked =
      for_each_text_line("ok\nbad\nnever\n", [&](std::string_view line, std::size_t number) -> Result<void> {
        seen.push_back(number);
        if (line == "bad") return fail("line " + std::to_string(number) + " is bad");
        return {};
      });
  ASSERT_FALSE(walked.has_value());
  EXPECT_EQ(walked.error().message, "line 2 is bad");
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace tolvaran
