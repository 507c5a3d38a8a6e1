/*
 * Pins the FST byte format from both sides: what the builder writes, and what the reader accepts
 * or refuses when given bytes assembled by hand. The vectors are put together from le64 words and
 * raw node bytes in the order version, type, nodes, key count, root address, which makes a 16-byte
 * header and a 16-byte footer around the nodes. A node's address is that of its last byte, and its
 * fields are read from there towards lower offsets. Malformed input goes through open_fst first
 * and then straight to the node reads, since each has to refuse it by itself. The remaining tests
 * fix the error texts and the growth of the key buffer.
 */
#include <gtest/gtest.h>

#include "engine/termdict/fst_builder.h"
#include "engine/termdict/fst_error.h"
#include "engine/termdict/fst_lookup.h"
#include "tests/engine/termdict/fst_test_support.h"

namespace orvalin {
namespace {

using testing::collect;
using testing::Entries;
using testing::Key;
using testing::key_of;
using testing::open_or_fail;

// Little-endian: byte k holds bits 8k to 8k + 7, so 18 becomes 18 followed by seven zeroes.
std::vector<std::uint8_t> le64(std::uint64_t v) {
  std::vector<std::uint8_t> out;
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  return out;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(FstBuilderBytes, BuilderWithoutKeysWritesTheThirtyFiveByteFst) {
  FstBuilder builder;
  const auto bytes = builder.finish(FstBuilderNode{}, 0);
  ASSERT_TRUE(bytes.has_value());
  // 16 header bytes, 3 node bytes and 16 footer bytes make 35. The nodes fill offsets 16 to 18, so
  // the root address is 18, the last byte of the one node, which is not final and has no
  // transitions.
  const std::vector<std::uint8_t> expected = concat({le64(2), le64(0), {0, 0, 0}, le64(0), le64(18)});
  EXPECT_EQ(*bytes, expected);

  const FstMap fst = open_or_fail(*bytes);
  for (const auto& key : {Key{}, key_of("a")}) {
    const auto found = lookup_fst_key(fst, key);
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->found);
  }
  FstStream all(fst, FstBound::unbounded(), FstBound::unbounded());
  EXPECT_TRUE(collect(all).empty());
  EXPECT_EQ(seek_fst_stream(fst, {}).value(), std::nullopt);
}

TEST(FstBuilderBytes, RefusesMoreThan256Transitions) {
  FstBuilderNode node;
  // One more than the number of byte values, the most a node can branch on.
  node.transitions.resize(257);
  FstBuilder builder;
  EXPECT_EQ(builder.compile_fst_node(node).error(), "assertion failed: node.trans.len() <= 256");
}

TEST(FstReader, ThirtyTwoByteFstHoldsOnlyTheEmptyKey) {
  // With no node bytes, root address 0 stands for a final state without transitions, so the empty
  // key matches with output 0. The same root in a 35-byte file is refused, as
  // ChecksLengthVersionAndRoot shows.
  const auto bytes = concat({le64(2), le64(0), le64(1), le64(0)});
  const FstMap fst = open_or_fail(bytes);
  EXPECT_TRUE(lookup_fst_key(fst, {}).value().found);
  EXPECT_EQ(lookup_fst_key(fst, {}).value().output, 0u);
  EXPECT_FALSE(lookup_fst_key(fst, key_of("a")).value().found);
  FstStream all(fst, FstBound::unbounded(), FstBound::unbounded());
  EXPECT_EQ(collect(all), (Entries{{Key{}, 0}}));
  // An excluded upper bound at the empty key leaves out even the only key there is.
  FstStream none(fst, FstBound::unbounded(), FstBound::excluded({}));
  EXPECT_TRUE(collect(none).empty());
}

// Hand-made nodes whose addresses, counts or widths point outside the node bytes: every read
// stops with an error.
TEST(FstReader, MalformedNodesAreErrors) {
  const auto header = concat({le64(2), le64(0)});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> nodes;  // written at offset 16
    std::uint64_t root;
  };
  // In the last two cases the root at 19 reads downwards: 0x01 is a multi node with one
  // transition, 0x10 gives an address width of 1, 'a' is the input, and the lowest byte is a delta
  // counted back from the node start at 16. A delta of 0xFF would go below zero, and 0x07 leads to
  // 9, inside the 16-byte header.
  const std::vector<Case> cases = {
      {"root beyond the bytes", {0, 0, 0}, 400},
      {"root inside the footer", {0, 0, 0}, 20},
      {"root inside the header", {0, 0, 0}, 5},
      {"single-next input byte in the header", {0xC0}, 16},
      {"multi node of 256 transitions over 4 bytes", {0x00, 0x11, 0x01, 0x00}, 19},
      {"multi node with 3 transitions and no room", {0x11, 0x03}, 17},
      {"single node with address width 9", {0x00, 0x90, 0x81}, 18},
      {"multi node with transitions but width 0", {'a', 0x00, 0x01}, 18},
      {"transition delta beyond the node start", {0xFF, 'a', 0x10, 0x01}, 19},
      {"transition target inside the header", {0x07, 'a', 0x10, 0x01}, 19},
  };
  for (const auto& c : cases) {
    const auto bytes = concat({header, c.nodes, le64(1), le64(c.root)});
    const auto opened = open_fst(OwnedBytes::from_vector(bytes));
    if (!opened) {  // a root that does not decode is refused when the FST is opened
      EXPECT_TRUE(std::holds_alternative<FstFormatError>(opened.error().value)) << c.what;
      continue;
    }
    const auto found = lookup_fst_key(*opened, key_of("a"));
    EXPECT_FALSE(found.has_value()) << c.what;
    FstStream stream(*opened, FstBound::unbounded(), FstBound::unbounded());
    bool failed = false;
    // A stream may yield entries before it reaches the bad node, so the error can come on a later
    // call. The limit of 10 ends the loop should a node lead back to itself, and a regular end of
    // stream leaves failed at false, which fails the case.
    for (int i = 0; i < 10 && !failed; ++i) {
      const auto entry = stream.next();
      failed = !entry.has_value();
      if (entry && !*entry) break;
    }
    EXPECT_TRUE(failed) << c.what;
  }
  // Node reads refuse the same bytes even when the root was never checked.
  for (const auto& c : cases) {
    const auto bytes = concat({header, c.nodes, le64(1), le64(c.root)});
    // Building the view directly bypasses open_fst and its root check, so the bad roots reach the
    // node reader too.
    const FstView fst{bytes, 2, c.root};
    EXPECT_FALSE(lookup_fst_key(fst, key_of("a")).has_value()) << c.what;
  }
}

TEST(FstOpen, ChecksLengthVersionAndRoot) {
  const std::string not_an_fst =
      "Error opening FST: An unknown error occurred. This usually means you're trying\n"
      "to read data that isn't actually an encoded FST.";
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string message_start;
  };
  // The order of checks shows here: 31 zero bytes also carry version 0, yet they report the
  // general message, so the length is tested before the version. The version 3 bytes are otherwise
  // the valid 35-byte FST, which leaves the version as the only reason for refusal.
  const std::vector<Case> cases = {
      {"31 bytes", std::vector<std::uint8_t>(31, 0), not_an_fst},
      {"version 0", concat({le64(0), le64(0), le64(0), le64(0)}), "Error opening FST: expected API version 2, got API version 0.\n"},
      {"version 3", concat({le64(3), le64(0), {0, 0, 0}, le64(0), le64(18)}), "Error opening FST: expected API version 2, got API version 3.\n"},
      {"root 0 in 35 bytes", concat({le64(2), le64(0), {0, 0, 0}, le64(0), le64(0)}), not_an_fst},
      {"root inside the footer", concat({le64(2), le64(0), le64(0), le64(20)}), not_an_fst},
  };
  for (const auto& c : cases) {
    const auto opened = open_fst(OwnedBytes::from_vector(c.bytes));
    ASSERT_FALSE(opened.has_value()) << c.what;
    // Only the start is compared, because the version messages carry on after their first line.
    EXPECT_EQ(fst_error_message(opened.error()).substr(0, c.message_start.size()), c.message_start) << c.what;
  }
  // Any type is accepted, and version 1 is readable.
  const auto typed = open_fst(OwnedBytes::from_vector(concat({le64(1), le64(77), {0, 0, 0}, le64(0), le64(18)})));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->fst_type(), 77u);
  EXPECT_EQ(typed->version(), 1u);
}

TEST(FstErrors, MessagesAndDiagnosticForms) {
  // The explicit length 2 keeps the zero byte in the key, which a plain literal would end at. A
  // key that is not UTF-8 prints as a list of byte values. For InvalidUtf8 a missing error length
  // means the text stops in the middle of a sequence, as after 0xC3, while a length of 1 marks one
  // bad byte.
  const std::vector<std::pair<FstFormatError, std::string>> cases = {
      {{FstFormatError::DuplicateKey{"abc"}}, "Error inserting duplicate key: abc."},
      {{FstFormatError::DuplicateKey{std::string("\xFF\x00", 2)}}, "Error inserting duplicate key: [255, 0]."},
      {{FstFormatError::OutOfOrderKey{"b", "a"}},
       "Error inserting out-of-order key: a. (Previous key was b.) Keys must be\ninserted in lexicographic order."},
      {{FstFormatError::TypeMismatch{1, 2}}, "Error opening FST: expected type 1, got type 2."},
      {{FstFormatError::InvalidUtf8{"a\xC3", 1, std::nullopt}}, "incomplete utf-8 byte sequence from index 1"},
      {{FstFormatError::InvalidUtf8{"ab\xFF", 2, 1}}, "invalid utf-8 sequence of 1 bytes from index 2"},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(fmt_fst_error(error), message);

  const FstError not_an_fst{FstFormatError{FstFormatError::NotAnFst{}}};
  EXPECT_EQ(fmt_fst_error_debug(not_an_fst),
            "Fst(Error opening FST: An unknown error occurred. This usually means you're trying\n"
            "to read data that isn't actually an encoded FST.)");
  EXPECT_EQ(fmt_fst_error_debug(FstError{FstFormatError{FstFormatError::TypeMismatch{1, 2}}}, true),
            "Fst(\n    Error opening FST: expected type 1, got type 2.,\n)");
  const FstError io{share(IoError::failed_to_fill_whole_buffer())};
  EXPECT_EQ(fst_error_message(io), "failed to fill whole buffer");
  EXPECT_EQ(fmt_fst_error_debug(io).substr(0, 3), "Io(");
  const IoError wrapped = fst_error_to_io_error(not_an_fst);
  EXPECT_EQ(wrapped.kind(), IoErrorKind::Other);
  EXPECT_EQ(wrapped.message(), fst_error_message(not_an_fst));
}

TEST(FstReader, TransitionIndexBeyondTheCountIsAnError) {
  const auto bytes = concat({le64(2), le64(0), {0, 0, 0}, le64(0), le64(18)});
  const auto node = read_fst_node(bytes, 2, 18);
  ASSERT_TRUE(node.has_value());
  // The node has no transitions, so index 0 is already one too many.
  EXPECT_STREQ(read_fst_transition(*node, 0).error().message, "assertion failed: i < node.ntrans");
}

TEST(FstReader, UnpackReportsFinalStates) {
  // Address 0 needs no bytes at all: it is the final state without transitions.
  const auto empty = unpack_fst_uint(2, 0, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->is_final);
  // A final multi node without transitions and final output 7 (width 1), then a single node.
  const auto bytes = concat({le64(2), le64(0), {7, 0x01, 0x00, 0x40}, {0x01, 0x10, 0x85}, le64(1), le64(22)});
  const auto final_node = unpack_fst_uint(2, 19, bytes);
  ASSERT_TRUE(final_node.has_value());
  EXPECT_TRUE(final_node->is_final);
  EXPECT_EQ(final_node->final_output, 7u);
  const auto single = unpack_fst_uint(2, 22, bytes);
  ASSERT_TRUE(single.has_value());
  EXPECT_FALSE(single->is_final);
  // The single node 'a' (common index 5) leads to the final node: the key "a" has output 7.
  EXPECT_EQ(lookup_fst_key(open_or_fail(bytes), key_of("a")).value().output, 7u);
}

TEST(FstKeyBuffer, GrowsByDoublingWithZeroes) {
  FstKeyBuffer buffer;
  EXPECT_EQ(buffer.bytes.size(), 128u);
  for (int i = 0; i < 129; ++i) push_key_byte(buffer, 0xAB);
  // The 129th byte does not fit in 128, so the storage doubles once. The size of bytes is the
  // capacity; count is the length of the key in use.
  EXPECT_EQ(buffer.bytes.size(), 256u);
  EXPECT_EQ(buffer.count, 129u);
  EXPECT_EQ(buffer.bytes[129], 0);
}

}  // namespace
}  // namespace orvalin
