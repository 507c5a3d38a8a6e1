// Pure decoding rules of module files: dates, LEB128, relation lists, keystream and framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/bytes/byte_reader.h"
#include "src/modules/module_file.h"
#include "src/modules/section_codec.h"

namespace tolvaran {
namespace {

TEST(FormatUnixDate, WorkedExamples) {
  const struct {
    std::uint64_t seconds;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "1970-01-01"},
      {86399, "1970-01-01"},
      {1700000000, "2023-11-14"},  // 2023-11-14 22:13:20 UTC
      {951782400, "2000-02-29"},
      {4102444800, "2100-01-01"},
      {253402300799, "9999-12-31"},
      {253402300800, "10000-01-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_unix_date(c.seconds), c.text) << c.seconds;
}

TEST(Leb128, KeepsLowBitsAndEndsAtDataEnd) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::uint32_t value;
    std::size_t next;
  } cases[] = {
      {{0x05}, 5, 1},
      {{0xE5, 0x8E, 0x26}, 624485, 3},
      {{0x85}, 5, 1},                                    // cut off: ends with what was read
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFF, 5},   // exactly 32 bits
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF, 5},   // group at bit 28 loses its high bits
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, 6},      // groups from bit 35 on are ignored
      {{}, 0, 0},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(read_leb128_u32(c.bytes, pos), c.value);
    EXPECT_EQ(pos, c.next);
  }
}

TEST(RelationLists, SkipNonStringElements) {
  const auto names = nlohmann::ordered_json::parse(R"([1, "A"])");
  EXPECT_EQ(parse_relation_names(names), std::vector<std::string>{"A"});
  const auto surfaces = nlohmann::ordered_json::parse(R"([["x", 2], "y"])");
  EXPECT_EQ(parse_relation_surfaces(surfaces), (std::vector<std::vector<std::string>>{{"x"}, {}}));
}

TEST(Keystream, IsItsOwnInverseAndDependsOnStream) {
  const Key32 key = derive_section_key(default_module_key(), std::array<std::uint8_t, 16>{1, 2, 3});
  std::vector<std::uint8_t> plain(10000);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);

  auto whole = plain;
  apply_keystream(key, 7, 0xFFFFFFFF, whole);
  auto block0 = plain;
  apply_keystream(key, 7, 0, block0);
  EXPECT_NE(whole, plain);
  EXPECT_NE(whole, block0);
  apply_keystream(key, 7, 0xFFFFFFFF, whole);
  EXPECT_EQ(whole, plain);

  // Deciphering piece by piece across the 4,096-byte boundary equals one long keystream.
  std::vector<std::uint8_t> zeros(5000);
  apply_keystream(key, 1, 2, zeros);
  Blake3Hasher hasher = Blake3Hasher::keyed(key);
  const std::array<std::uint8_t, 6> input = {1, 0, 2, 0, 0, 0};
  hasher.update(input);
  std::vector<std::uint8_t> expected(5000);
  hasher.finalize_xof(0, expected);
  EXPECT_EQ(zeros, expected);
}

TEST(SectionKey, IsHashOfContextConstantAndSalt) {
  ModuleKey key = default_module_key();
  std::array<std::uint8_t, 16> salt{};
  salt[15] = 9;
  std::vector<std::uint8_t> input(key.context.begin(), key.context.end());
  input.insert(input.end(), key.constant.begin(), key.constant.end());
  input.insert(input.end(), salt.begin(), salt.end());
  ASSERT_EQ(input.size(), 61u);
  EXPECT_EQ(derive_section_key(key, salt), blake3_hash(input));
}

std::vector<std::uint8_t> framed(std::uint32_t declared, const std::vector<std::uint8_t>& content) {
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(declared), static_cast<std::uint8_t>(declared >> 8),
                                   static_cast<std::uint8_t>(declared >> 16), static_cast<std::uint8_t>(declared >> 24)};
  auto frame = zstd_compress(content, 3);
  EXPECT_TRUE(frame.has_value());
  out.insert(out.end(), frame->begin(), frame->end());
  return out;
}

TEST(DecompressFramed, BoundsAndFailures) {
  auto context = ZstdDecompressor::create();
  ASSERT_TRUE(context);
  EXPECT_EQ(decompress_framed(*context, framed(0, {})).value(), std::vector<std::uint8_t>{});
  EXPECT_EQ(decompress_framed(*context, framed(0, {42})).value(), std::vector<std::uint8_t>{42});
  EXPECT_FALSE(decompress_framed(*context, framed(0, {1, 2})).has_value());
  EXPECT_EQ(decompress_framed(*context, framed(10, {1, 2})).value(), (std::vector<std::uint8_t>{1, 2}));

  const std::vector<std::uint8_t> three = {1, 2, 3};
  EXPECT_EQ(decompress_framed(*context, three).error().kind, FramedFailure::kNoFrame);
  const std::vector<std::uint8_t> prefix_only = {0, 0, 0, 0};
  auto no_frame = decompress_framed(*context, prefix_only);
  ASSERT_FALSE(no_frame);
  EXPECT_EQ(no_frame.error().kind, FramedFailure::kDecompressor);
  EXPECT_FALSE(no_frame.error().text.empty());

  EXPECT_TRUE(decompress_framed(*context, framed(0x10000000, {7})).has_value());
  EXPECT_EQ(decompress_framed(*context, framed(0x10000001, {7})).error().kind, FramedFailure::kDamaged);
}

// A frame larger than one watch step is decoded in growing steps that the reader sees and
// may stop; what comes out is what one-step decoding gives, under the same bound.
TEST(DecompressFramed, LargeFramesAreWatchedInSteps) {
  auto context = ZstdDecompressor::create();
  ASSERT_TRUE(context);
  std::vector<std::uint8_t> content(3 * ZstdDecompressor::kWatchStep + 123);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 9));
  const auto buffer = framed(static_cast<std::uint32_t>(content.size()), content);

  std::vector<std::size_t> seen;
  const auto watched = decompress_framed(*context, buffer, [&](Bytes so_far) {
    seen.push_back(so_far.size());
    return std::equal(so_far.begin(), so_far.end(), content.begin());
  });
  ASSERT_TRUE(watched.has_value());
  EXPECT_EQ(*watched, content);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LE(seen.front(), ZstdDecompressor::kWatchStep);
  EXPECT_EQ(seen.back(), content.size());

  int calls = 0;
  const auto stopped = decompress_framed(*context, buffer, [&](Bytes) { return ++calls < 1; });
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().kind, FramedFailure::kDecompressor);
  EXPECT_EQ(calls, 1);

  const auto accept = [](Bytes) { return true; };
  // Declared one byte short of the content: refused, as without a watch.
  EXPECT_FALSE(decompress_framed(*context, framed(static_cast<std::uint32_t>(content.size() - 1), content), accept));
  // A frame cut short ends inside its content.
  auto cut = buffer;
  cut.resize(cut.size() - 20);
  EXPECT_FALSE(decompress_framed(*context, cut, accept));
  // Stepped decoding finds a context's dictionary as one-step decoding does.
  const std::vector<std::uint8_t> dictionary(content.begin(), content.begin() + 4096);
  auto with_dictionary = ZstdDecompressor::with_dictionary(dictionary);
  ASSERT_TRUE(with_dictionary);
  std::vector<std::uint8_t> dict_framed = {buffer.begin(), buffer.begin() + 4};
  const auto dict_frame = zstd_compress(content, 3, dictionary).value();
  dict_framed.insert(dict_framed.end(), dict_frame.begin(), dict_frame.end());
  EXPECT_EQ(decompress_framed(*with_dictionary, dict_framed, accept).value(), content);
  // A small frame is watched once, whole; the same context serves both ways in turn.
  seen.clear();
  EXPECT_EQ(decompress_framed(*context, framed(10, {1, 2}), [&](Bytes b) { seen.push_back(b.size()); return true; }).value(),
            (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(seen, std::vector<std::size_t>{2});
}

// Modules with dictionaries of their own, and for each a framed block that only its own
// dictionary decodes well.
struct DictionaryModules {
  std::vector<std::shared_ptr<ModuleFile>> modules;
  std::vector<std::vector<std::uint8_t>> contents, frames;

  explicit DictionaryModules(int count) {
    for (int m = 0; m < count; ++m) {
      // A raw-content dictionary that the content repeats, so that the frame refers to it.
      std::vector<std::uint8_t> dictionary(2048);
      for (std::size_t i = 0; i < dictionary.size(); ++i)
        dictionary[i] = static_cast<std::uint8_t>((i * 131 + m * 17) ^ (i >> 3));
      std::vector<std::uint8_t> content(dictionary.begin() + 100, dictionary.begin() + 1900);
      const auto frame = zstd_compress(content, 3, dictionary).value();
      std::vector<std::uint8_t> buffer = {static_cast<std::uint8_t>(content.size()),
                                          static_cast<std::uint8_t>(content.size() >> 8), 0, 0};
      buffer.insert(buffer.end(), frame.begin(), frame.end());
      EXPECT_LT(frame.size(), content.size() / 4);  // the frame leans on the dictionary
      modules.push_back(std::make_shared<ModuleFile>(dictionary));
      contents.push_back(std::move(content));
      frames.push_back(std::move(buffer));
    }
  }

  // Decodes module m's block; true when it decoded to its content.
  bool decodes(int m) const {
    DecodedBytes out;
    return modules[m]->decompress_block_into(frames[m], true, out) && std::ranges::equal(out, contents[m]);
  }
};

// Each module decodes its statement blocks with its own dictionary. One thread that decodes
// blocks of more modules than it keeps dictionary contexts for, turn by turn, must still use
// each module's own dictionary every time.
TEST(ModuleDecompression, EachModuleDecodesWithItsOwnDictionary) {
  const DictionaryModules set(7);
  for (int round = 0; round < 3; ++round)
    for (int m = 0; m < 7; ++m) EXPECT_TRUE(set.decodes(m)) << "module " << m << ", round " << round;
}

// A thread keeps the dictionary contexts of the modules it read last: a module read between
// the reads of every other keeps its context, however many others there are.
TEST(ModuleDecompression, AThreadKeepsTheContextsOfTheModulesItReadLast) {
  const DictionaryModules set(6);
  std::thread([&] {
    EXPECT_TRUE(set.decodes(0));
    for (int round = 0; round < 3; ++round) {
      for (int other = 1; other < 6; ++other) {
        EXPECT_TRUE(set.decodes(other));
        const std::uint64_t before = dictionary_contexts_made_on_this_thread();
        EXPECT_TRUE(set.decodes(0));
        EXPECT_EQ(dictionary_contexts_made_on_this_thread(), before) << "round " << round << ", after module " << other;
      }
    }
  }).join();
}

// Decoding straight into a reused buffer accepts and gives exactly what decompress_framed does,
// damaged and odd frames included, and leaves nothing of the buffer's earlier contents.
TEST(DecompressFramed, IntoAReusedBufferAsIntoAFreshOne) {
  auto context = ZstdDecompressor::create();
  ASSERT_TRUE(context);
  std::vector<std::uint8_t> text(5000);
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>('a' + (i * 7) % 26);
  const auto whole = framed(5000, text);
  auto cut = whole;
  cut.resize(cut.size() - 5);
  auto flipped = whole;
  flipped[whole.size() / 2] ^= 0x5A;
  auto two_frames = framed(5002, text);  // a second frame of two bytes follows the first
  const auto second = framed(0, {8, 9});
  two_frames.insert(two_frames.end(), second.begin() + 4, second.end());
  auto two_frames_no_room = two_frames;
  two_frames_no_room[0] = static_cast<std::uint8_t>(5001 & 0xFF);
  auto trailing = whole;
  trailing.push_back(0x00);
  const std::vector<std::vector<std::uint8_t>> cases = {
      whole, framed(4999, text), framed(0, {}), framed(0, {42}), framed(0, {1, 2}), framed(0x10000001, {7}),
      cut, flipped, two_frames, two_frames_no_room, trailing, {1, 2, 3}, {0, 0, 0, 0},
  };
  DecodedBytes reused(9000, 0xEE);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto expected = decompress_framed(*context, cases[c]);
    const auto got = decompress_framed_into(*context, cases[c], reused);
    ASSERT_EQ(got.has_value(), expected.has_value()) << "case " << c;
    if (expected) {
      EXPECT_TRUE(std::ranges::equal(reused, *expected)) << "case " << c;
    } else {
      EXPECT_EQ(got.error().kind, expected.error().kind) << "case " << c;
    }
  }
  // A watch that refuses stops the block in both.
  const auto refuse = [](Bytes) { return false; };
  EXPECT_FALSE(decompress_framed_into(*context, whole, reused, refuse));
  EXPECT_FALSE(decompress_framed(*context, whole, refuse));
}

}  // namespace
}  // namespace tolvaran
