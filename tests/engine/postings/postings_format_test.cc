// The block states and the skip entry's fields on small written lists: empty and exact-block
// lists, the docs-only reading of short skip entries, the block-max fields, the width byte's
// ignored bits, batch copies and the score bound of lists read without term frequencies.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/postings/position_reader.h"
#include "tests/engine/postings/postings_test_support.h"

namespace orvalin {
namespace {

using testing::make_docs;

BlockPostings open_or_fail(const testing::WrittenTerm& written, RecordOption field_option, bool want_freqs) {
  auto postings = open_block_postings(testing::slice_of(written.field_bytes), field_option, written.info, want_freqs);
  EXPECT_TRUE(postings.has_value()) << postings.error().message();
  return postings.has_value() ? std::move(*postings) : BlockPostings{};
}

bool all_terminated_from(const BlockPostings& postings, std::size_t slot) {
  return std::all_of(postings.docs.begin() + static_cast<std::ptrdiff_t>(slot), postings.docs.end(),
                     [](DocId doc) { return doc == TERMINATED; });
}

TEST(PostingsBlocks, EmptyShortAndExactLists) {
  // No docs: an empty tail, every slot TERMINATED, nothing to copy.
  auto empty = open_or_fail(testing::write_term({}, RecordOption::WithFreqs), RecordOption::WithFreqs, true);
  EXPECT_EQ(empty.doc_count, 0u);
  EXPECT_TRUE(all_terminated_from(empty, 0));
  EXPECT_EQ(seek_block_postings(empty, 5), 0u);
  std::uint32_t cursor = 0;
  std::array<DocId, kTermScorerBufferLen> buffer{};
  EXPECT_EQ(fill_term_scorer_buffer(empty, cursor, buffer), 0u);

  // 127 docs: no skip length, one tail whose slot 127 is TERMINATED.
  const auto docs127 = make_docs(127, 4, 2);
  const auto short_list = testing::write_term({docs127, {}, {}}, RecordOption::Basic);
  EXPECT_EQ(short_list.info.postings_bytes.end - short_list.info.postings_bytes.start, 127u);  // one byte per gap
  auto tail = open_or_fail(short_list, RecordOption::Basic, false);
  EXPECT_TRUE(std::holds_alternative<VIntTail>(tail.skip_reader.block_info));
  EXPECT_EQ(tail.skip_reader.block_last_doc, TERMINATED);
  EXPECT_EQ(tail.doc_count, 127u);
  EXPECT_EQ(tail.docs[127], TERMINATED);
  EXPECT_EQ(seek_block_postings(tail, docs127.back() + 1), 127u);

  // 128 docs: one full block, then a tail of no docs.
  const auto docs128 = make_docs(128, 0, 1);
  auto exact = open_or_fail(testing::write_term({docs128, {}, {}}, RecordOption::Basic), RecordOption::Basic, false);
  EXPECT_TRUE(std::holds_alternative<FullBlock>(exact.skip_reader.block_info));
  EXPECT_EQ(exact.skip_reader.block_last_doc, 127u);
  EXPECT_EQ(exact.doc_count, 128u);
  advance_block_postings(exact);
  EXPECT_EQ(exact.doc_count, 0u);
  EXPECT_TRUE(all_terminated_from(exact, 0));
  EXPECT_EQ(exact.skip_reader.block_offset, 0u);  // width 0: the block had no bytes
  advance_block_postings(exact);
  EXPECT_EQ(exact.skip_reader.block_offset, kPastTheEnd);
  advance_block_postings(exact);  // exhausted stays exhausted
  EXPECT_EQ(exact.skip_reader.docs_left, 0u);
  EXPECT_EQ(exact.skip_reader.block_last_doc, TERMINATED);
}

TEST(PostingsBlocks, FirstDocZeroInStrictAndPlainFirstBlocks) {
  const auto docs = make_docs(200, 0, 3);
  for (const auto strict : {kit::StrictBlocks::Always, kit::StrictBlocks::Never}) {
    const auto written = testing::write_term({docs, {}, {}}, RecordOption::Basic, strict);
    auto postings = open_or_fail(written, RecordOption::Basic, false);
    EXPECT_EQ(std::get<FullBlock>(postings.skip_reader.block_info).strict, strict == kit::StrictBlocks::Always);
    EXPECT_EQ(postings.docs[0], 0u);
    EXPECT_EQ(postings.docs[127], 381u);
  }
}

TEST(PostingsBlocks, ShortSkipEntriesReadTheListAsDocsOnly) {
  // Written with 5-byte entries, opened for a field that records frequencies: fewer than 8
  // bytes per full block make the whole list docs-only.
  const auto docs = make_docs(300, 2, 5);
  const auto written = testing::write_term({docs, {}, {}}, RecordOption::Basic);
  auto postings = open_or_fail(written, RecordOption::WithFreqsAndPositions, true);
  EXPECT_EQ(postings.skip_reader.record_option, RecordOption::Basic);
  EXPECT_EQ(postings.freq_mode, FreqMode::Absent);
  EXPECT_EQ(testing::walk_blocks(postings).docs, docs);
}

TEST(PostingsBlocks, SkipEntryFields) {
  // Block 0 peaks at frequency 254 (fieldnorm 17), block 1 at 300, above what a byte holds.
  const auto docs = make_docs(256, 0, 1);
  std::vector<std::uint32_t> freqs(256, 2);
  std::vector<std::uint8_t> norms(256, 3);
  freqs[10] = 254;
  norms[10] = 17;
  freqs[200] = 300;
  const auto written = testing::write_term({docs, freqs, norms}, RecordOption::WithFreqsAndPositions);
  auto postings = open_or_fail(written, RecordOption::WithFreqsAndPositions, true);
  const auto first = std::get<FullBlock>(postings.skip_reader.block_info);
  EXPECT_EQ(first.max_term_freq, 254u);
  EXPECT_EQ(first.max_fieldnorm_id, 17);
  EXPECT_EQ(first.tf_sum, 127u * 2 + 254);
  EXPECT_TRUE(first.strict);
  EXPECT_EQ(postings.term_freqs[10], 254u);  // stored less one in a strict block
  advance_block_postings(postings);
  EXPECT_EQ(std::get<FullBlock>(postings.skip_reader.block_info).max_term_freq, 0xFFFFFFFFu);
  EXPECT_EQ(postings.skip_reader.positions_offset, first.tf_sum);
  EXPECT_EQ(postings.term_freqs[200 - 128], 300u);
}

TEST(PostingsBlocks, WidthByteBitsFiveAndSevenAreIgnored) {
  const auto docs = make_docs(256, 1, 9);
  auto written = testing::write_term({docs, {}, {}}, RecordOption::WithFreqs, kit::StrictBlocks::Alternate);
  std::vector<std::uint8_t> term(written.field_bytes.begin() + static_cast<std::ptrdiff_t>(written.info.postings_bytes.start),
                                 written.field_bytes.end());
  for (std::size_t block = 0; block < 2; ++block) {
    written.field_bytes[written.info.postings_bytes.start + kit::skip_entry_offset(term, RecordOption::WithFreqs, block) +
                        4] |= 0xA0;
  }
  auto postings = open_or_fail(written, RecordOption::WithFreqs, false);
  EXPECT_EQ(testing::walk_blocks(postings).docs, docs);
}

TEST(PostingsBlocks, SeekWithinTheLoadedBlockAndToTheEnd) {
  const auto docs = make_docs(300, 0, 2);
  auto postings = open_or_fail(testing::write_term({docs, {}, {}}, RecordOption::Basic), RecordOption::Basic, false);
  EXPECT_EQ(seek_block_postings(postings, 21), 11u);  // docs are even: 22 is slot 11
  EXPECT_TRUE(postings.loaded);
  postings.cached_block_max_score = 2.5f;
  EXPECT_EQ(seek_block_postings(postings, 200), 100u);
  EXPECT_TRUE(postings.cached_block_max_score.has_value());  // same block: nothing reloaded
  EXPECT_EQ(seek_block_postings(postings, 300), 22u);        // second block
  EXPECT_FALSE(postings.cached_block_max_score.has_value());
  const std::size_t past = seek_block_postings(postings, 599);
  EXPECT_EQ(postings.docs[past], TERMINATED);
  EXPECT_EQ(past, 300u - 256);  // the tail's first free slot
  EXPECT_EQ(postings.docs[seek_block_postings(postings, TERMINATED)], TERMINATED);
}

// Skipping to a block in one walk leaves the skip reader where block-by-block steps leave it:
// offsets, the positions offset, the last docs and the entry.
TEST(PostingsBlocks, SkipWalkMatchesSteps) {
  const auto docs = make_docs(1100, 3, -40);
  for (const auto option : {RecordOption::Basic, RecordOption::WithFreqs, RecordOption::WithFreqsAndPositions}) {
    SCOPED_TRACE(static_cast<int>(option));
    const auto written =
        testing::write_term({docs, testing::make_freqs(docs.size()), {}}, option, kit::StrictBlocks::Alternate);
    auto stepped = open_or_fail(written, option, false);
    for (std::size_t block = 1; block <= 8; ++block) {  // 8 full blocks, then the tail
      advance_block_postings(stepped);
      const DocId target = block < 8 ? docs[block * 128 + 5] : TERMINATED;
      auto walked = open_or_fail(written, option, false);
      skip_to_block(walked, target);
      EXPECT_FALSE(walked.loaded);
      const SkipReader& a = stepped.skip_reader;
      const SkipReader& b = walked.skip_reader;
      EXPECT_EQ(a.block_offset, b.block_offset);
      EXPECT_EQ(a.positions_offset, b.positions_offset);
      EXPECT_EQ(a.block_last_doc, b.block_last_doc);
      EXPECT_EQ(a.prev_block_last_doc, b.prev_block_last_doc);
      EXPECT_EQ(a.docs_left, b.docs_left);
      EXPECT_EQ(a.skip_pos, b.skip_pos);
      EXPECT_EQ(a.block_info.index(), b.block_info.index());
      if (const auto* full = std::get_if<FullBlock>(&a.block_info)) {
        const auto& other = std::get<FullBlock>(b.block_info);
        EXPECT_EQ(full->tf_sum, other.tf_sum);
        EXPECT_EQ(full->doc_width, other.doc_width);
        EXPECT_EQ(full->tf_width, other.tf_width);
        EXPECT_EQ(full->strict, other.strict);
        EXPECT_EQ(full->max_term_freq, other.max_term_freq);
      }
      load_postings_block(walked);
      EXPECT_EQ(walked.docs, stepped.docs);
    }
    if (option == RecordOption::WithFreqsAndPositions) {
      EXPECT_GT(stepped.skip_reader.positions_offset, 1024u);  // the tf sums of 8 full blocks
    }
  }
}

TEST(PostingsBlocks, BatchesOfSixtyFour) {
  const auto docs = make_docs(200, 5, 1);
  auto postings = open_or_fail(testing::write_term({docs, {}, {}}, RecordOption::Basic), RecordOption::Basic, false);
  std::uint32_t cursor = 100;
  std::array<DocId, kTermScorerBufferLen> buffer{};
  EXPECT_EQ(fill_term_scorer_buffer(postings, cursor, buffer), 64u);
  EXPECT_EQ(buffer[0], 105u);
  EXPECT_EQ(buffer[27], 132u);  // the first doc of the second block
  EXPECT_EQ(cursor, 164u - 128);
  EXPECT_EQ(postings.docs[cursor], 169u);  // the 65th
  EXPECT_EQ(fill_term_scorer_buffer(postings, cursor, buffer), 200u - 164);
  EXPECT_EQ(fill_term_scorer_buffer(postings, cursor, buffer), 0u);
}

TEST(PostingsBlocks, QueryOptionAndScoreBound) {
  const auto docs = make_docs(300, 0, 4);
  std::vector<std::uint32_t> freqs(300, 3);
  std::vector<std::uint8_t> norms(300, 40);
  freqs[7] = 9;
  const auto with_freqs = testing::write_term({docs, freqs, norms}, RecordOption::WithFreqs);
  const auto docs_only = testing::write_term({docs, {}, {}}, RecordOption::Basic);
  const FileSlice field = testing::slice_of(with_freqs.field_bytes);

  // A docs-only query on a field with frequencies steps over them: every frequency reads 1,
  // so every block is bounded by frequency 1 at the shortest norm, not by the skip entry.
  auto skipped = open_block_postings(field, RecordOption::WithFreqs, with_freqs.info, RecordOption::Basic);
  ASSERT_TRUE(skipped.has_value());
  EXPECT_EQ(skipped->freq_mode, FreqMode::Skipped);
  EXPECT_EQ(skipped->term_freq_count, 0u);
  EXPECT_EQ(block_max_bound(*skipped).term_freq, 1u);
  EXPECT_EQ(block_max_bound(*skipped).fieldnorm_id, 0);
  advance_block_postings(*skipped);
  EXPECT_TRUE(std::all_of(skipped->term_freqs.begin(), skipped->term_freqs.end(), [](std::uint32_t f) { return f == 1; }));

  // A docs-only list: its entries read max frequency 0, its bound is still frequency 1.
  auto absent = open_or_fail(docs_only, RecordOption::Basic, true);
  EXPECT_EQ(std::get<FullBlock>(absent.skip_reader.block_info).max_term_freq, 0u);
  EXPECT_EQ(block_max_bound(absent).term_freq, 1u);

  auto decoded = open_block_postings(field, RecordOption::WithFreqs, with_freqs.info, RecordOption::WithFreqs);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->freq_mode, FreqMode::Decoded);
  EXPECT_EQ(block_max_bound(*decoded).term_freq, 9u);
  EXPECT_EQ(block_max_bound(*decoded).fieldnorm_id, 40);
  advance_block_postings(*decoded);
  advance_block_postings(*decoded);  // the tail: bounded by its decoded frequencies
  EXPECT_EQ(block_max_bound(*decoded).term_freq, 3u);
}

TEST(PostingsBlocks, DropReleasesTheBytes) {
  const auto written = testing::write_term({make_docs(300, 0, 1), {}, {}}, RecordOption::Basic);
  auto postings = open_or_fail(written, RecordOption::Basic, false);
  const auto owner = postings.data.owner();
  const long held = owner.use_count();
  drop_block_postings(postings);
  EXPECT_EQ(owner.use_count(), held - 2);
}

TEST(PositionReader, SplitsAtItsLength) {
  std::vector<std::uint8_t> bytes = {0x83, 1, 2, 3, 9, 9};
  const auto reader = open_position_reader(OwnedBytes::from_vector(bytes));
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(reader->bit_widths.len(), 3u);
  EXPECT_EQ(reader->positions.len(), 2u);
  EXPECT_FALSE(open_position_reader(OwnedBytes::from_vector({0x87, 1})).has_value());
  EXPECT_EQ(open_position_reader(OwnedBytes::from_vector({0x01})).error().message(),
            "Reach end of buffer while reading VInt");
}

}  // namespace
}  // namespace orvalin
