// The bitset doc set: ascending walk, seeks inside a word and across words, the end.
#include "engine/query/range_query/bit_set_doc_set.h"

#include <gtest/gtest.h>

namespace orvalin {
namespace {

BitSetDocSet docs_of(std::uint32_t max_doc, std::initializer_list<DocId> docs) {
  DocBitSet bits(max_doc);
  for (DocId doc : docs) bits.insert(doc);
  return BitSetDocSet(std::move(bits));
}

TEST(BitSetDocSet, WalksAndSeeksAcrossWords) {
  BitSetDocSet set = docs_of(200, {1, 63, 64, 130, 199, 130});
  EXPECT_EQ(set.size_hint(), 5u);
  EXPECT_EQ(set.doc(), 1u);
  EXPECT_EQ(set.seek(1), 1u);
  EXPECT_EQ(set.seek(2), 63u);    // same word
  EXPECT_EQ(set.seek(64), 64u);   // the target's own bit in the next word
  EXPECT_EQ(set.seek(65), 130u);  // over an empty word
  EXPECT_EQ(set.advance(), 199u);
  EXPECT_EQ(set.advance(), TERMINATED);
  EXPECT_EQ(set.advance(), TERMINATED);
  EXPECT_EQ(set.seek(150), TERMINATED);

  BitSetDocSet jumping = docs_of(200, {1, 199});
  EXPECT_EQ(jumping.seek(190), 199u);
  BitSetDocSet ended = docs_of(200, {1, 199});
  EXPECT_EQ(ended.seek(200), TERMINATED);
  EXPECT_EQ(ended.advance(), TERMINATED);
  DocBuffer buffer;
  EXPECT_EQ(ended.fill_buffer(buffer), 0u);
}

TEST(BitSetDocSet, EmptySetsAreTerminatedAtOnce) {
  for (std::uint32_t max_doc : {0u, 1u, 64u, 65u}) {
    BitSetDocSet set = docs_of(max_doc, {});
    EXPECT_EQ(set.doc(), TERMINATED) << max_doc;
    EXPECT_EQ(set.size_hint(), 0u);
    EXPECT_EQ(set.advance(), TERMINATED);
  }
  BitSetDocSet last = docs_of(65, {64});
  EXPECT_EQ(last.doc(), 64u);
  EXPECT_EQ(last.count_including_deleted(), 1u);
}

}  // namespace
}  // namespace orvalin
