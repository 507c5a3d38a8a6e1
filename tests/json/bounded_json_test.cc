// Bounded reading of outside JSON: the same documents as a plain parse, each limit refused at
// the first value past it, and the hostile shapes that cost quadratic time or a hundred bytes
// a byte refused within a few milliseconds of processor time.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "src/json/bounded_json.h"
#include "tests/support/sanitizer_slowdown.h"

namespace tolvaran::testing {
namespace {

using Json = nlohmann::ordered_json;

constexpr JsonLimits kSmall{.max_depth = 3, .max_members = 10, .max_values = 20};

double processor_seconds(std::clock_t since) { return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

// {"k0":0,"k1":0,...}: about ten bytes a member.
std::string object_of_keys(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  return text + "}";
}

// [{},{},...]: three bytes a value.
std::string array_of_empty_objects(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += i ? ",{}" : "{}";
  return text + "]";
}

TEST(BoundedJson, ReadsWhatAPlainParseReads) {
  const char* documents[] = {
      "null", "true", "-12", "18446744073709551615", "1.5e3", R"("a\u00e9\ud83d\ude00")", "[]", "{}",
      R"({"b":1,"a":[2,{"c":null}],"d":"x"})",
      // Repeated keys keep the first place and the last value, below and above the hashed size.
      R"({"a":1,"b":2,"a":3})",
      R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k3":"again","k10":10})",
      R"( [ 1 , [ ] , { "x" : { "y" : [ ] } } ] )",
  };
  for (const char* text : documents) {
    const auto bounded = parse_bounded_json(text, kChatBodyLimits);
    ASSERT_TRUE(bounded.has_value()) << text << ": " << bounded.error().message;
    EXPECT_EQ(bounded->dump(), Json::parse(text).dump()) << text;
  }
  const auto large = parse_bounded_json(object_of_keys(1'000), kChatBodyLimits);
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(large->size(), 1'000u);
  EXPECT_EQ(large->begin().key(), "k0");
  EXPECT_EQ((*large)["k999"], 0);
}

TEST(BoundedJson, RefusesTheFirstValuePastALimit) {
  struct Case {
    std::string text;
    bool accepted;
    const char* failure;
  };
  const Case cases[] = {
      {"[[[]]]", true, ""},
      {"[[[[]]]]", false, "the document nests deeper than 3 levels"},
      {R"({"a":{"b":{"c":{}}}})", false, "the document nests deeper than 3 levels"},
      {R"(["[[[[{{{{"])", true, ""},  // brackets inside strings do not count
      {object_of_keys(10), true, ""},
      {object_of_keys(11), false, "an object has more than 10 members"},
      {R"({"a":1,"a":2,"a":3,"a":4,"a":5,"a":6,"a":7,"a":8,"a":9,"a":10,"a":11})", false,
       "an object has more than 10 members"},  // repeated keys count too
      {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", true, ""},
      {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", false, "the document holds more than 20 values"},
      {"[[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]]", false,
       "the document holds more than 20 values"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_bounded_json(c.text, kSmall);
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.text;
    if (!parsed) {
      EXPECT_EQ(parsed.error().message, c.failure) << c.text;
      EXPECT_TRUE(parsed.error().over_limit) << c.text;
    }
  }
}

// The densest text of each shape stays within the limits of its own size.
TEST(BoundedJson, LimitsBySizeRefuseNoText) {
  std::string zeros = "[0";
  for (int i = 1; i < 500; ++i) zeros += ",0";
  const std::string texts[] = {
      "0",
      std::string(500, '[') + std::string(500, ']'),  // a level in two bytes
      zeros + "]",                                     // a value in two bytes
      object_of_keys(200),
      array_of_empty_objects(300),
  };
  for (const std::string& text : texts) {
    const auto parsed = parse_bounded_json(text, limits_by_size(text.size()));
    EXPECT_TRUE(parsed.has_value()) << text.substr(0, 40) << ": " << (parsed ? "" : parsed.error().message);
  }
}

TEST(BoundedJson, SyntaxErrorsCarryTheParsersDescription) {
  for (const char* text : {"", "{", R"({"messages": [})", "nul", "1e999", "[] []", "\"\x01\""}) {
    const auto parsed = parse_bounded_json(text, kChatBodyLimits);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_FALSE(parsed.error().over_limit) << text;
    EXPECT_EQ(parsed.error().message.find("[json.exception"), std::string::npos) << parsed.error().message;
    EXPECT_TRUE(parsed.error().message.starts_with("parse error") ||
                parsed.error().message.starts_with("number overflow"))
        << parsed.error().message;
  }
}

// A 4.19 MB object of 426,000 keys took minutes to parse into an insertion-ordered object, and
// 1.4 million empty objects in 4 MB held about 105 MB; both are refused at their limit.
TEST(BoundedJson, HostileShapesAreRefusedQuickly) {
  const std::string keys = R"({"messages":[],"x":)" + object_of_keys(426'000) + "}";
  const std::string empties = array_of_empty_objects(1'400'000);
  ASSERT_GT(keys.size(), 4'000'000u);
  ASSERT_GT(empties.size(), 4'000'000u);
  for (const JsonLimits& limits : {kChatBodyLimits, kManifestLimits, kPageBodyLimits}) {
    const std::clock_t start = std::clock();
    EXPECT_FALSE(parse_bounded_json(keys, limits).has_value());
    EXPECT_FALSE(parse_bounded_json(empties, limits).has_value());
    EXPECT_LT(processor_seconds(start), 0.1 * kSanitizerSlowdown);
  }
  // Within the limits the cost grows with the size alone: 99 objects of 999 keys each.
  std::string many = "[";
  for (int i = 0; i < 99; ++i) many += (i ? "," : "") + object_of_keys(999);
  many += "]";
  const std::clock_t start = std::clock();
  EXPECT_TRUE(parse_bounded_json(many, kChatBodyLimits).has_value());
  EXPECT_LT(processor_seconds(start), 1.0 * kSanitizerSlowdown);
}

}  // namespace
}  // namespace tolvaran::testing
