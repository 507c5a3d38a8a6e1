/*
 * Checks the zstd wrapper from both sides: inputs are compressed through a shared helper, then
 * handed to a ZstdDecompressor that must give back the same bytes or fail with a stated error.
 * Inputs come from seeded generators and a record template, so a failing case can be repeated. The
 * dictionary is trained once, on first use, and shared by the tests that need one. Where one
 * particular failure is expected, the message is compared with the string libzstd gives for that
 * error code.
 */
#include "base/compress/zstd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>
#include <random>
#include <string>

#include <fmt/format.h>

namespace tolvaran {
namespace {

using Buffer = std::vector<std::uint8_t>;

Buffer text(const std::string& s) { return Buffer(s.begin(), s.end()); }

// The standard fixes the output of mt19937 for a given seed, so the bytes are the same on every
// platform. Each call yields 32 bits, of which the low 8 are kept.
Buffer random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  Buffer out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(engine());
  return out;
}

// Small records sharing vocabulary, the kind of data a trained dictionary helps with.
Buffer record(unsigned i) {
  static const char* const kWords[] = {"lemma", "gloss", "synonym", "hypernym", "example", "domain"};
  // Doubled braces print as single ones. For i = 1 the text is "the gloss of entry 1 relates to
  // lemma", with kind gloss and rank 1.
  return text(fmt::format(R"({{"id":{},"kind":"{}","text":"the {} of entry {} relates to {}","rank":{}}})", i,
                          kWords[i % 6], kWords[(i * 7) % 6], i, kWords[(i * 5 + 1) % 6], i % 97));
}

// Trains on records 0 to 1999 at the first call. The static lives until the program ends, so
// pointers to it and views of it stay valid in every test.
const Buffer& trained_dictionary() {
  static const Buffer dictionary = [] {
    std::vector<Buffer> samples;
    for (unsigned i = 0; i < 2000; ++i) samples.push_back(record(i));
    auto trained = zstd_train_dictionary(samples, 4096);
    // ASSERT macros need a function returning void, so a failed training ends the process here.
    if (!trained) std::abort();
    return *trained;
  }();
  return dictionary;
}

// A failure is recorded without stopping the test: the caller then gets an empty buffer and
// carries on with it.
Buffer compress(Bytes input, Bytes dictionary = {}) {
  auto frame = zstd_compress(input, 3, dictionary);
  EXPECT_TRUE(frame.has_value()) << frame.error().message;
  return frame.value_or(Buffer{});
}

std::string error_text(ZSTD_ErrorCode code) { return ZSTD_getErrorString(code); }

TEST(Zstd, RoundTripsWithAndWithoutDictionary) {
  const Buffer raw_dictionary = text("a raw-content dictionary: hypernym gloss lemma synonym");
  struct Case {
    const char* name;
    Buffer input;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"record", record(5001)},
      {"repetitive", Buffer(300000, 'x')},
      {"incompressible", random_bytes(20000, 1)},
  };
  // A null pointer selects the path without a dictionary. The raw content lacks the dictionary
  // magic number, so zstd uses it as plain history with no tables.
  const struct {
    const char* name;
    const Buffer* dictionary;
  } dictionaries[] = {{"none", nullptr}, {"trained", &trained_dictionary()}, {"raw content", &raw_dictionary}};

  for (const auto& d : dictionaries) {
    auto decompressor = d.dictionary ? ZstdDecompressor::with_dictionary(*d.dictionary) : ZstdDecompressor::create();
    ASSERT_TRUE(decompressor.has_value()) << decompressor.error().message;
    // One decompressor serves all five inputs, so this also covers reuse after an empty output and
    // after a large one.
    for (const auto& c : cases) {
      SCOPED_TRACE(fmt::format("{} / {}", d.name, c.name));
      const Buffer frame = compress(c.input, d.dictionary ? Bytes(*d.dictionary) : Bytes{});
      // The bound is exactly the original size. For the empty input it is 0, and that must still
      // succeed.
      auto out = decompressor->decompress(frame, c.input.size());
      ASSERT_TRUE(out.has_value()) << out.error().message;
      EXPECT_EQ(*out, c.input);
    }
  }
}

TEST(Zstd, TrainedDictionaryShrinksSmallRecords) {
  // Record 7777 is not among the training samples, so the gain has to come from shared structure,
  // not from a stored copy of the record.
  const Buffer input = record(7777);
  EXPECT_LT(compress(input, trained_dictionary()).size(), compress(input).size());
}

TEST(Zstd, OutputIsBoundedByTheCallerNotTheFrame) {
  const Buffer hundred = random_bytes(100, 2);
  // A few dozen bytes that declare a mebibyte must not be allowed to grow past the bound.
  const Buffer mebibyte(1 << 20, 0);
  struct Case {
    const Buffer* input;
    std::size_t max_output;
    bool ok;
  };
  // The bound is inclusive: 100 bytes fit into 100 but not into 99. A bound of 0 is a real limit,
  // not a request for unlimited output.
  const Case cases[] = {
      {&hundred, 99, false}, {&hundred, 100, true}, {&hundred, 200, true}, {&hundred, 0, false},
      {&mebibyte, 4096, false}, {&mebibyte, mebibyte.size(), true},
  };
  auto decompressor = ZstdDecompressor::create();
  ASSERT_TRUE(decompressor.has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} bytes into {}", c.input->size(), c.max_output));
    auto out = decompressor->decompress(compress(*c.input), c.max_output);
    if (c.ok) {
      ASSERT_TRUE(out.has_value()) << out.error().message;
      EXPECT_EQ(*out, *c.input);
    } else {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message, error_text(ZSTD_error_dstSize_tooSmall));
    }
  }
}

TEST(Zstd, MalformedFramesFailWithTheDecompressorsText) {
  const Buffer valid = compress(random_bytes(1000, 3));
  Buffer truncated(valid.begin(), valid.end() - 1);
  Buffer trailing = valid;
  // In zstd, frames may follow one another, so bytes after a complete frame must be refused, not
  // silently ignored.
  trailing.insert(trailing.end(), {0xde, 0xad, 0xbe, 0xef, 0x01});
  const Buffer magic_only = {0x28, 0xb5, 0x2f, 0xfd};

  struct Case {
    const char* name;
    Buffer frame;
  };
  const Case cases[] = {
      {"garbage", random_bytes(64, 4)},
      {"truncated", truncated},
      {"trailing bytes", trailing},
      {"magic only", magic_only},
      {"single byte", {0x28}},
  };
  auto decompressor = ZstdDecompressor::create();
  ASSERT_TRUE(decompressor.has_value());
  for (const auto& c : cases) {
    auto out = decompressor->decompress(c.frame, 4096);
    ASSERT_FALSE(out.has_value()) << c.name;
    // The cases fail for different reasons, so only the presence of a message is required, not its
    // wording.
    EXPECT_FALSE(out.error().message.empty()) << c.name;
  }

  // No input at all is not an empty frame: libzstd would report success with no output.
  auto empty = decompressor->decompress({}, 4096);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message, error_text(ZSTD_error_srcSize_wrong));
  EXPECT_FALSE(empty.error().message.empty());
}

// A trained dictionary has an ID that zstd writes into the frame header. That lets a decompressor
// without the dictionary report the mismatch by name.
TEST(Zstd, DictionaryFrameNeedsItsDictionary) {
  const Buffer input = record(4242);
  const Buffer frame = compress(input, trained_dictionary());
  auto plain = ZstdDecompressor::create();
  ASSERT_TRUE(plain.has_value());
  auto out = plain->decompress(frame, 4096);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().message, error_text(ZSTD_error_dictionary_wrong));
}

TEST(Zstd, ContextServesManyDecompressionsAndRecoversFromErrors) {
  auto decompressor = ZstdDecompressor::with_dictionary(trained_dictionary());
  ASSERT_TRUE(decompressor.has_value());
  // Moving the context keeps it usable.
  ZstdDecompressor context = std::move(*decompressor);
  for (unsigned i = 0; i < 200; ++i) {
    const Buffer input = record(i * 31);
    const Buffer frame = compress(input, trained_dictionary());
    // True for 20 of the 200 rounds. Each of them fails twice, first on half a frame and then on a
    // bound one byte short, before the same context must decode the whole frame below.
    if (i % 10 == 3) {
      // A failure in the middle of a run must not poison the next call.
      ASSERT_FALSE(context.decompress(Bytes(frame).first(frame.size() / 2), 4096).has_value());
      ASSERT_FALSE(context.decompress(frame, input.size() - 1).has_value());
    }
    auto out = context.decompress(frame, 4096);
    ASSERT_TRUE(out.has_value()) << i << ": " << out.error().message;
    ASSERT_EQ(*out, input) << i;
  }
}

TEST(Zstd, DictionaryAndTrainingErrorsCarryZstdText) {
  // The dictionary magic number followed by tables that do not load.
  Buffer corrupt = {0x37, 0xa4, 0x30, 0xec, 1, 2, 3, 4};
  const Buffer junk = random_bytes(200, 5);
  corrupt.insert(corrupt.end(), junk.begin(), junk.end());
  // The magic number matters here: without it zstd would take the bytes as raw content and have no
  // tables to reject.
  auto bad_dictionary = ZstdDecompressor::with_dictionary(corrupt);
  ASSERT_FALSE(bad_dictionary.has_value());
  EXPECT_EQ(bad_dictionary.error().message, error_text(ZSTD_error_dictionary_corrupted));

  auto too_few = zstd_train_dictionary({record(1), record(2)}, 4096);
  ASSERT_FALSE(too_few.has_value());
  EXPECT_FALSE(too_few.error().message.empty());
}

TEST(Zstd, StatedSizeBoundsTheCallersBufferBeforeAnyWork) {
  const Buffer input = random_bytes(3000, 9);
  const Buffer frame = compress(input);
  auto stated = zstd_frame_content_size(frame);
  ASSERT_TRUE(stated.has_value());
  // The optional is there because a zstd frame may leave its content size out; here it must be
  // present and equal the input length.
  EXPECT_EQ(*stated, std::optional<std::uint64_t>(3000));

  auto context = ZstdDecompressor::create();
  ASSERT_TRUE(context.has_value());
  Buffer out(4000);
  auto written = context->decompress_to(frame, out);
  ASSERT_TRUE(written.has_value()) << written.error().message;
  // The buffer has 1000 bytes to spare, so only the returned count tells where the content ends.
  EXPECT_EQ(Buffer(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*written)), input);
  auto small = context->decompress_to(frame, std::span(out).first(2999));
  ASSERT_FALSE(small.has_value());
  EXPECT_EQ(small.error().message, error_text(ZSTD_error_dstSize_tooSmall));

  // A header that cannot be read is named, not sized.
  auto junk = zstd_frame_content_size(text("not a frame"));
  ASSERT_FALSE(junk.has_value());
  EXPECT_EQ(junk.error().message, error_text(ZSTD_error_prefix_unknown));
  // Three bytes are fewer than the four of the magic number, so no header can be read.
  auto cut = zstd_frame_content_size(Bytes(frame).first(3));
  EXPECT_FALSE(cut.has_value());
}

}  // namespace
}  // namespace tolvaran
