#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tokenizer/lower_caser_filter.h"
#include "engine/tokenizer/simple_tokenizer.h"
#include "engine/tokenizer/tokenizer_manager.h"
#include "engine/tokenizer/whitespace_tokenizer.h"

namespace orvalin {
namespace {

struct Seen {
  std::string text;
  std::uint64_t from;
  std::uint64_t to;
  std::uint64_t position;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{\"" << s.text << "\", " << s.from << ", " << s.to << ", " << s.position << "}";
}

std::vector<Seen> tokens_of(Tokenizer& analyzer, std::string_view text) {
  std::vector<Seen> seen;
  auto stream = analyzer.token_stream(text);
  stream->process([&](const Token& t) {
    EXPECT_EQ(t.position_length, 1u);
    seen.push_back({t.text, t.offset_from, t.offset_to, t.position});
  });
  return seen;
}

std::unique_ptr<Tokenizer> registered(std::string_view name) {
  static const TokenizerManager manager = build_default_tokenizer_manager();
  auto analyzer = manager.get(name);
  EXPECT_NE(analyzer, nullptr) << name;
  return analyzer;
}

// The analyzer that keyword search registers for entities: simple tokens, lower-cased.
std::unique_ptr<Tokenizer> entity_analyzer() {
  return std::make_unique<LowerCaserFilter>(std::make_unique<SimpleTokenizer>());
}

struct Case {
  const char* analyzer;
  std::string text;
  std::vector<Seen> expected;
};

const std::string k39(39, 'a');
const std::string k40(40, 'b');
const std::string k45(45, 'C');

TEST(Analyzers, TokensOffsetsAndPositions) {
  const std::vector<Case> cases = {
      {"default", "", {}},
      {"default", " ,;- ", {}},
      {"whitespace", " \t\n\r\f", {}},
      {"raw", "", {{"", 0, 0, 0}}},
      {"raw", "Two Words", {{"Two Words", 0, 9, 0}}},
      {"default", "Hello, World", {{"hello", 0, 5, 0}, {"world", 7, 12, 1}}},
      // Offsets count bytes; lower-casing keeps them.
      {"default", "h\xC3\xA9llo w\xC3\xB6rld", {{"h\xC3\xA9llo", 0, 6, 0}, {"w\xC3\xB6rld", 7, 13, 1}}},
      {"default", "don't stop_now", {{"don", 0, 3, 0}, {"t", 4, 5, 1}, {"stop", 6, 10, 2}, {"now", 11, 14, 3}}},
      // Superscript two and one-half are number characters.
      {"default", "x\xC2\xB2 \xC2\xBD", {{"x\xC2\xB2", 0, 3, 0}, {"\xC2\xBD", 4, 6, 1}}},
      // The limit is measured before lower-casing; a dropped token keeps its position.
      {"default", k39 + " " + k40, {{k39, 0, 39, 0}}},
      {"default", "one " + k45 + " three", {{"one", 0, 3, 0}, {"three", 50, 55, 2}}},
      {"en_stem", "Running " + k40 + " Dogs", {{"run", 0, 7, 0}, {"dog", 49, 53, 2}}},
      // Capital sigma at a word's end still becomes U+03C3; U+0130 expands to i and U+0307.
      {"default", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", {{"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", 0, 8, 0}}},
      {"default", "\xC4\xB0", {{"i\xCC\x87", 0, 2, 0}}},
      // Only ASCII space, tab, LF, FF and CR separate; vertical tab and no-break space do not.
      {"whitespace", "A\vB C\xC2\xA0" "D\tE", {{"A\vB", 0, 3, 0}, {"C\xC2\xA0" "D", 4, 8, 1}, {"E", 9, 10, 2}}},
  };
  for (const auto& c : cases) {
    auto analyzer = registered(c.analyzer);
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(tokens_of(*analyzer, c.text), c.expected) << c.analyzer << " on \"" << c.text << "\"";
  }
}

TEST(Analyzers, EntityAnalyzerKeepsLongWordsAndDoesNotStem) {
  auto analyzer = entity_analyzer();
  EXPECT_EQ(tokens_of(*analyzer, k45 + " Running"),
            (std::vector<Seen>{{std::string(45, 'c'), 0, 45, 0}, {"running", 46, 53, 1}}));
  EXPECT_TRUE(tokens_of(*analyzer, "").empty());
}

TEST(Analyzers, StreamsReuseTheAnalyzerTokenAndCanBeRestarted) {
  auto analyzer = registered("en_stem");
  EXPECT_EQ(tokens_of(*analyzer, "\xC3\x89TOILES Flies").size(), 2u);
  // A second stream on the same analyzer starts over at position 0 with clean buffers.
  EXPECT_EQ(tokens_of(*analyzer, "cats"), (std::vector<Seen>{{"cat", 0, 4, 0}}));
  auto copy = analyzer->box_clone();
  EXPECT_EQ(tokens_of(*copy, "Ponies"), (std::vector<Seen>{{"poni", 0, 6, 0}}));

  // next() and the end: the position keeps counting on the call that finds nothing.
  auto stream = analyzer->token_stream("a");
  ASSERT_NE(stream->next(), nullptr);
  EXPECT_EQ(stream->next(), nullptr);
  EXPECT_EQ(stream->token().position, 1u);
}

TEST(TokenizerRegistry, HoldsTheFourAnalyzersAndReplacesByName) {
  TokenizerManager manager = build_default_tokenizer_manager();
  EXPECT_EQ(manager.size(), 4u);
  EXPECT_EQ(manager.get("Default"), nullptr);  // names are case-sensitive

  const TokenizerManager shared = manager;  // copies share one map
  shared.register_tokenizer("default", std::make_unique<WhitespaceTokenizer>());
  EXPECT_EQ(manager.size(), 4u);
  auto replaced = manager.get("default");
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(tokens_of(*replaced, "Hello, World"), (std::vector<Seen>{{"Hello,", 0, 6, 0}, {"World", 7, 12, 1}}));
}

}  // namespace
}  // namespace orvalin
