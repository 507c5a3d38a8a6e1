// Written lists cut at every length and with every byte flipped: opening either refuses them
// or gives postings whose walks, batches and seeks stay inside the term's bytes (run under the
// sanitizers), end after a bounded number of blocks and never give a doc below a seek target.
#include <gtest/gtest.h>

#include "tests/engine/postings/postings_test_support.h"

namespace orvalin {
namespace {

using testing::make_docs;
using testing::make_freqs;

struct SweepList {
  RecordOption option;
  kit::StrictBlocks strict;
  std::size_t n;
  int stride;
};

void exercise(const std::vector<std::uint8_t>& field_bytes, RecordOption option, const TermInfo& info) {
  const FileSlice field = testing::slice_of(field_bytes);
  const std::size_t max_blocks = info.doc_freq / kBlockDocs + 2;
  for (const bool want_freqs : {false, true}) {
    auto opened = open_block_postings(field, option, info, want_freqs);
    if (!opened) continue;
    auto walker = *opened;
    auto batches = *opened;
    auto seeker = *opened;
    for (std::size_t blocks = 0; walker.skip_reader.block_offset != kPastTheEnd; ++blocks) {
      ASSERT_LE(blocks, max_blocks);
      ASSERT_LE(walker.doc_count, kBlockDocs);
      advance_block_postings(walker);
    }
    std::uint32_t cursor = 0;
    std::array<DocId, kTermScorerBufferLen> buffer{};
    for (std::size_t rounds = 0; fill_term_scorer_buffer(batches, cursor, buffer) == kTermScorerBufferLen; ++rounds) {
      ASSERT_LE(rounds, 2 * max_blocks);
    }
    for (std::uint32_t target = 0; target < 5000; target += 37) {
      const std::size_t slot = seek_block_postings(seeker, target);
      ASSERT_LT(slot, kBlockDocs);
      ASSERT_GE(seeker.docs[slot], target);
    }
    (void)block_max_bound(seeker);
  }
}

TEST(PostingsSweep, CutsAndFlippedBytesAreRefusedOrReadInsideTheList) {
  const SweepList lists[] = {
      {RecordOption::Basic, kit::StrictBlocks::Always, 260, 3},
      {RecordOption::WithFreqs, kit::StrictBlocks::Alternate, 300, -9},
      {RecordOption::WithFreqsAndPositions, kit::StrictBlocks::Never, 140, 5},
      {RecordOption::WithFreqs, kit::StrictBlocks::Always, 40, -20},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(::testing::Message() << "n=" << list.n);
    const auto docs = make_docs(list.n, 1, list.stride);
    // The written bytes alone, so a cut or a flip touches the list and nothing else.
    kit::FieldPostingsWriter writer(list.option, list.strict);
    const TermInfo info = *writer.add_term({docs, make_freqs(list.n), {}});
    const auto bytes = writer.bytes();

    for (std::size_t len = 0; len <= bytes.size(); ++len) {
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len));
      TermInfo cut_info = info;
      cut_info.postings_bytes.end = len;
      exercise(cut, list.option, cut_info);
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (const std::uint8_t mask : {0x01, 0x10, 0x40, 0x80, 0xFF}) {
        auto flipped = bytes;
        flipped[at] ^= mask;
        exercise(flipped, list.option, info);
      }
    }
    // A record that disagrees with the bytes.
    for (const std::uint32_t doc_freq : {0u, 1u, 127u, 128u, 129u, 256u, static_cast<std::uint32_t>(list.n + 128)}) {
      TermInfo wrong = info;
      wrong.doc_freq = doc_freq;
      for (const auto option : {RecordOption::Basic, RecordOption::WithFreqs, RecordOption::WithFreqsAndPositions}) {
        exercise(bytes, option, wrong);
      }
    }
  }
}

}  // namespace
}  // namespace orvalin
