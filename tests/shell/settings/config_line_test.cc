/*
 * Checks how one line of config.md is split into a key and a value, or recognised as no setting,
 * with a table of lines run through parse_config_md.
 */
#include "src/shell/config_line.h"

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

struct LineCase {
  const char* line;
  const char* key;    // nullptr: the line is not a setting
  const char* value;
};

TEST(ParseConfigMd, ReadsKeysAndValuesThroughMarkdownDecoration) {
  // The first colon or equals sign splits the line, so "host: ::1" gives "::1". Keys are lowered
  // and their spaces become underscores. Byte-order marks and the wide space U+2003 are trimmed,
  // but a closing table bar or a # note stays in the value. An empty value is still a setting.
  const LineCase cases[] = {
      {"- **web_port**: 9000", "web_port", "9000"},
      {"> web_port = 9000", "web_port", "9000"},
      {"`web_port`: `9000`", "web_port", "9000"},
      {"Web Port: 9000", "web_port", "9000"},
      {"**Web Port**: 8080", "web_port", "8080"},
      {"| web_port: 8080 |", "web_port", "8080 |"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFhost: ::1", "host", "::1"},
      {"  api_port=  1 = 2  ", "api_port", "1 = 2"},
      {"\xE2\x80\x83open_browser: **yes**\xE2\x80\x83", "open_browser", "yes"},
      {"web_port: 9000 # note", "web_port", "9000 # note"},
      {"host:", "host", ""},
      {"| web_port | 9000 |", nullptr, nullptr},
      {"# Settings", nullptr, nullptr},
      {"<!-- port: 1 -->", nullptr, nullptr},
      {"   ", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"just words", nullptr, nullptr},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = parse_config_md(c.line);
    if (c.key == nullptr) {
      EXPECT_FALSE(parsed.has_value());
      continue;
    }
    // Must stop the test here, because the next lines read through the optional.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->key, c.key);
    EXPECT_EQ(parsed->value, c.value);
  }
}

}  // namespace
}  // namespace tolvaran
