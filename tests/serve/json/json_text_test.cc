/*
 * Builds the same nested document twice, through chained JsonText calls and as a Json value, and
 * requires the two texts to be equal byte for byte for each sample string.
 */
#include "src/serve/json_text.h"

#include <gtest/gtest.h>

#include "src/serve/json_response.h"

namespace tolvaran {
namespace {

// The writer gives exactly what send_json gives for the same value.
TEST(JsonText, WritesWhatSendJsonWrites) {
  // Explicit lengths keep the NUL and the cut-off UTF-8 sequence; the literal is split before b
  // because b would otherwise be read as another hex digit.
  const std::string texts[] = {
      "plain",         "quote \" and backslash \\", "\b\f\n\r\t", std::string("\x01\x1f\x7f", 3),
      "café / ☕ 😀", std::string("a\xff" "b", 3), std::string("\xe2\x82", 2), std::string("nul\0x", 5),
  };
  for (const std::string& text : texts) {
    JsonText out;
    out.begin_object().key("k").string(text).key("list").begin_array().number(0).boolean(true).null();
    out.begin_object().end_object().begin_array().end_array().end_array().end_object();
    Json value = Json::object();
    value["k"] = text;
    value["list"] = Json::array({0, true, nullptr, Json::object(), Json::array()});
    EXPECT_EQ(out.take(), send_json(200, value).body) << text;
  }
}

}  // namespace
}  // namespace tolvaran
