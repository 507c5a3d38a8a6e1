// Column indexes of every kind, cut at every length and with bytes flipped: opening gives an
// index or an error, and an opened index answers every question without reading outside its
// bytes (run under the sanitizers) and without running away on damaged start offsets.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/columnar/column_index/column_index.h"
#include "engine/storage/invariant.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using kit::ByteVector;
using kit::StartIndexCodec;

// Asks everything a reader asks, the value rows coming from the index's own doc ranges.
void exercise(const ByteVector& bytes, std::uint32_t format_version, std::uint32_t doc_step) {
  const auto opened = open_column_index(OwnedBytes::from_vector(bytes), format_version);
  if (!opened) return;
  const ColumnIndex& index = *opened;
  const std::uint32_t num_docs = index.num_docs(100);
  const std::uint32_t probe_end = std::min<std::uint32_t>(num_docs, 4 * 65536) + 2;
  for (std::uint32_t doc = 0; doc < probe_end; doc += doc_step) (void)index.value_row_range_of_doc(doc);
  for (const DocRange docs : {DocRange{0, num_docs}, DocRange{1, num_docs / 2}, DocRange{num_docs / 2, num_docs}}) {
    if (docs.start > docs.end) continue;
    const auto rows = index.doc_range_to_row_range(docs);
    if (rows.start >= rows.end) continue;
    std::vector<std::uint32_t> ranks;
    for (std::uint32_t row = rows.start; row < rows.end && ranks.size() < 2000; ++row) ranks.push_back(row);
    try {
      index.value_rows_to_doc_ids(docs.start, ranks);
    } catch (const InvariantViolation& e) {
      // Damaged start offsets can put a doc's position above its first row: the one refusal
      // that reading keeps.
      EXPECT_STREQ(e.what(), "assertion failed: cur_pos_in_idx <= ranks[0]");
    }
  }
}

void sweep(const ByteVector& written, std::uint32_t format_version, std::uint32_t doc_step) {
  const auto run = [&](const ByteVector& bytes) { exercise(bytes, format_version, doc_step); };
  tolvaran::testing::for_each_cut(written, run);
  tolvaran::testing::for_each_flip(written, run);
}

TEST(ColumnIndexSweep, SparseAndMultivaluedIndexesCutAndFlipped) {
  const std::vector<std::uint32_t> counts = {2, 0, 1, 0, 0, 3, 1, 1, 0, 4, 1, 0, 2};
  std::vector<std::uint32_t> docs = {0, 3, 64, 65535, 65536, 70000, 3 * 65536 + 1};
  sweep(kit::write_optional_column_index(4 * 65536, docs), 2, 997);
  for (const auto codec : {StartIndexCodec::BitPacked, StartIndexCodec::Linear, StartIndexCodec::BlockwiseLinear}) {
    SCOPED_TRACE(static_cast<int>(codec));
    sweep(kit::write_multivalued_column_index(counts, 1, codec), 1, 1);
    sweep(kit::write_multivalued_column_index(counts, 2, codec), 2, 1);
  }
}

TEST(ColumnIndexSweep, DenseBlockFlipped) {
  std::vector<std::uint32_t> docs;
  for (std::uint32_t d = 0; d < 65536 + 100; d += 7) docs.push_back(d);
  const auto written = kit::write_optional_column_index(65536 + 100, docs);
  // Every byte of the metas and the row count, and a spread of bitmap and rank bytes.
  for (std::size_t at = 0; at < written.size(); at += (at < 8 || at + 40 > written.size()) ? 1 : 37) {
    ByteVector damaged = written;
    damaged[at] ^= 0xFF;
    exercise(damaged, 2, 61);
  }
}

}  // namespace
}  // namespace orvalin
