// Kit-written lists of 1 to 100,000 docs at every kind of stride, every record option and every
// mix of strict blocks read back exactly: block by block, in 64-doc batches and by seeks.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/engine/postings/postings_test_support.h"

namespace orvalin {
namespace {

using testing::make_docs;
using testing::make_freqs;

// Input to make_docs: {129, 0, -5} is 129 docs from doc 0 with random gaps of 1 to 5. A stride of
// 0 must not be used, since make_docs would take a remainder by zero.
struct ListShape {
  std::size_t n;
  std::uint32_t first;
  int stride;  // negative: random gaps up to -stride
};

// Blocks hold 128 docs, so the sizes sit on both sides of a block's end: 127 does not fill one,
// 128 fills it exactly and 129 leaves one doc over. In the widest shape the last doc is 255 *
// 8388607 = 2139094785, which still fits 32 bits; a longer list at that stride would soon wrap.
const ListShape kShapes[] = {
    {1, 0, 1},         {2, 5, 3},        {127, 0, 1},       {128, 0, 1},      {129, 3, 2},
    {127, 9, -300},    {128, 1, 1000},   {129, 0, -5},      {255, 0, 7},      {256, 100, 1},
    {257, 0, -70000},  {1000, 0, 1},     {5000, 2, -9},     {100000, 0, 1},   {100000, 0, -20000},
    {100000, 1, 3},    {256, 0, 8388607},  // gaps just below 2^23: blocks of width 23
};

const RecordOption kOptions[] = {RecordOption::Basic, RecordOption::WithFreqs, RecordOption::WithFreqsAndPositions};
const kit::StrictBlocks kStrictModes[] = {kit::StrictBlocks::Never, kit::StrictBlocks::Always,
                                          kit::StrictBlocks::Alternate};

// The first doc at or after target, or TERMINATED.
std::uint32_t expected_seek(const std::vector<std::uint32_t>& docs, std::uint32_t target) {
  // The binary search needs ascending docs, which make_docs gives because its gaps are at least 1.
  const auto it = std::lower_bound(docs.begin(), docs.end(), target);
  return it == docs.end() ? TERMINATED : *it;
}

// Ascending targets: every doc, the one before and after some docs, and past the end.
std::vector<std::uint32_t> seek_targets(const std::vector<std::uint32_t>& docs, std::size_t step) {
  std::vector<std::uint32_t> targets;
  for (std::size_t i = 0; i < docs.size(); i += step) {
    // Doc 0 has no doc before it, and subtracting 1 would wrap to the largest 32-bit value.
    if (docs[i] > 0) targets.push_back(docs[i] - 1);
    targets.push_back(docs[i]);
    targets.push_back(docs[i] + 1);
  }
  targets.push_back(docs.back() + 1);
  targets.push_back(TERMINATED);
  // Neighbouring docs overlap: docs 0 and 1 push 0, 1, 2 and 0, 1 in mixed order. Sorting lets one
  // reader serve them all without going back, and the repeats left in check that a second seek to
  // the same target gives the same doc.
  std::sort(targets.begin(), targets.end());
  return targets;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<RecordOption, kit::StrictBlocks>> {};

TEST_P(RoundTrip, EveryShapeReadsBackAsWritten) {
  const auto [option, strict] = GetParam();
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << "n=" << shape.n << " stride=" << shape.stride);
    const auto docs = make_docs(shape.n, shape.first, shape.stride);
    const auto freqs = make_freqs(shape.n);
    const auto written = testing::write_term({docs, freqs, {}}, option, strict);
    const FileSlice field = testing::slice_of(written.field_bytes);

    for (const bool want_freqs : {false, true}) {
      auto postings = open_block_postings(field, option, written.info, want_freqs);
      ASSERT_TRUE(postings.has_value()) << postings.error().message();
      // Frequencies are decoded when the list has them and the caller asks: Basic is Absent either
      // way, the other options are Skipped or Decoded.
      const bool decoded = want_freqs && option != RecordOption::Basic;
      EXPECT_EQ(postings->freq_mode,
                option == RecordOption::Basic ? FreqMode::Absent : decoded ? FreqMode::Decoded : FreqMode::Skipped);
      // Copied before the first walk, which runs its reader to the end; the batch walk needs one
      // still at the start.
      auto copy = *postings;
      const auto walk = testing::walk_blocks(*postings);
      ASSERT_EQ(walk.docs, docs);
      if (decoded) {
        EXPECT_EQ(walk.freqs, freqs);
      } else {
        EXPECT_TRUE(walk.freqs.empty());
        // Without decoded frequencies the buffer must hold ones, so that code reading it sees a
        // frequency of 1 for each doc.
        EXPECT_TRUE(std::all_of(postings->term_freqs.begin(), postings->term_freqs.end(),
                                [](std::uint32_t f) { return f == 1; }));
      }
      EXPECT_EQ(testing::walk_batches(copy), docs);
    }

    // Each kernel value gets a freshly opened reader, since the seeks leave the last one at its
    // end, and both must land on the same docs.
    for (const std::uint8_t kernel : {std::uint8_t{0}, kPortableKernels}) {
      auto postings = open_block_postings(field, option, written.info, true);
      ASSERT_TRUE(postings.has_value());
      postings->doc_kernel = kernel;
      postings->term_freq_kernel = kernel;
      for (const std::uint32_t target : seek_targets(docs, shape.n > 1000 ? 97 : 1)) {
        const std::size_t slot = seek_block_postings(*postings, target);
        // Checked before docs[slot] is read. Targets past the last doc must also give a slot
        // inside the block, one that holds TERMINATED.
        ASSERT_LT(slot, kBlockDocs);
        ASSERT_EQ(postings->docs[slot], expected_seek(docs, target)) << "target " << target;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllOptions, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kOptions), ::testing::ValuesIn(kStrictModes)));

// Terms side by side in one field each read their own range.
TEST(RoundTripField, TermsShareOneFieldSlice) {
  kit::FieldPostingsWriter writer(RecordOption::WithFreqs, kit::StrictBlocks::Alternate);
  std::vector<std::vector<std::uint32_t>> lists;
  std::vector<TermInfo> infos;
  for (const std::size_t n : {300u, 3u, 128u, 0u, 1000u}) {
    // Starting each list at its own length keeps the lists distinct: 3 gives docs 3, 5, 7. The
    // empty list in the middle must read back as empty without disturbing the one after it.
    lists.push_back(make_docs(n, static_cast<std::uint32_t>(n), 2));
    infos.push_back(*writer.add_term({lists.back(), {}, {}}));
  }
  const FileSlice field = testing::slice_of(writer.bytes());
  for (std::size_t t = 0; t < lists.size(); ++t) {
    auto postings = open_block_postings(field, RecordOption::WithFreqs, infos[t], false);
    ASSERT_TRUE(postings.has_value());
    EXPECT_EQ(testing::walk_blocks(*postings).docs, lists[t]);
  }
}

}  // namespace
}  // namespace orvalin
