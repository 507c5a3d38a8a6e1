/*
 * Parses the body of a deletes file and tests the bitset it yields. A body is a 4-byte document
 * count, lowest byte first, followed by 64-bit words in which a set bit means the document is
 * alive. Two small helpers assemble and open bodies by hand, so the tests can also make ones that
 * are cut short or contradict their own count.
 */
#include "engine/index/alive_bitset.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvalin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes 12 as 0C 00 00 00 and appends the given bytes unchecked, which lets a test pass a partial
// word or too few bits.
Bytes body(std::uint32_t max_value, Bytes words) {
  Bytes out{static_cast<std::uint8_t>(max_value), static_cast<std::uint8_t>(max_value >> 8),
            static_cast<std::uint8_t>(max_value >> 16), static_cast<std::uint8_t>(max_value >> 24)};
  out.insert(out.end(), words.begin(), words.end());
  return out;
}

EngineResult<AliveBitSet> open(Bytes bytes) { return AliveBitSet::open(OwnedBytes::from_vector(std::move(bytes))); }

TEST(AliveBitSet, ReadsBitsLowestFirstAndCountsThemBelowTheMaxValue) {
  // Docs 0, 2, 9 alive of 12; bits 12 and 63 are padding and never count.
  Bytes words(8, 0);
  words[0] = 0b0000'0101;
  words[1] = 0b0001'0010;  // doc 9 and padding bit 12
  words[7] = 0x80;         // padding bit 63
  const auto set = open(body(12, words));
  ASSERT_TRUE(set.has_value()) << set.error().message();
  EXPECT_EQ(set->max_value(), 12u);
  EXPECT_EQ(set->num_alive_docs(), 3u);
  std::vector<DocId> alive;
  // Runs past the count of 12 and past the 64 stored bits as well; both must answer false.
  for (DocId doc = 0; doc < 70; ++doc) {
    if (set->is_alive(doc)) alive.push_back(doc);
  }
  EXPECT_EQ(alive, (std::vector<DocId>{0, 2, 9}));
  EXPECT_FALSE(set->is_alive(TERMINATED));
  // The bound is exclusive: doc 9 is alive but not counted, which leaves docs 0 and 2.
  EXPECT_EQ(set->count_alive_below(9), 2u);
}

// Two cases sit right at a limit: 7 bytes are one short of a word, and 65 documents need one bit
// more than a word holds.
TEST(AliveBitSet, DamagedBodiesAreDataCorruption) {
  const struct {
    const char* label;
    Bytes bytes;
    const char* comment;
  } cases[] = {
      {"short", {1, 0, 0}, "the deletes file holds 3 bytes, fewer than its 4-byte document count"},
      {"partial word", body(8, Bytes(7, 0xFF)),
       "the deletes file's bitset of 7 bytes is not a whole number of 64-bit words"},
      {"max past bits", body(65, Bytes(8, 0xFF)),
       "the deletes file covers 65 documents but its bitset holds only 64 bits"},
      {"no words", body(1, {}), "the deletes file covers 1 documents but its bitset holds only 0 bits"},
  };
  for (const auto& c : cases) {
    const auto set = open(c.bytes);
    ASSERT_FALSE(set.has_value()) << c.label;
    const auto* corruption = set.error().get_if<DataCorruption>();
    ASSERT_NE(corruption, nullptr) << c.label;
    EXPECT_EQ(corruption->comment, c.comment) << c.label;
  }
  // A count of 0 needs no words, so a body of four zero bytes is valid.
  const auto empty = open(body(0, {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->num_alive_docs(), 0u);
}

TEST(AliveBitSet, IntersectionKeepsDocsAliveInBoth) {
  Bytes a(8, 0), b(8, 0);
  // Docs 0, 1 and 3 are alive in the first set and docs 1 and 2 in the second, so doc 1 alone
  // survives.
  a[0] = 0b1011;
  b[0] = 0b0110;
  const auto both = AliveBitSet::intersect(*open(body(4, a)), *open(body(4, b)));
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->num_alive_docs(), 1u);
  EXPECT_TRUE(both->is_alive(1));

  const auto other_size = AliveBitSet::intersect(*open(body(4, a)), *open(body(5, b)));
  ASSERT_FALSE(other_size.has_value());
  EXPECT_EQ(other_size.error().kind(), EngineError::Kind::InvalidArgument);
  // The counts agree at 4 here, but 8 bytes meet 16, and that is refused too.
  const auto other_length = AliveBitSet::intersect(*open(body(4, a)), *open(body(4, Bytes(16, 0))));
  EXPECT_FALSE(other_length.has_value());
}

}  // namespace
}  // namespace orvalin
