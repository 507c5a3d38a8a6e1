// u64 and bytes columns cut at every length and with bytes flipped: opening gives a column or an
// error, and an opened column's rows read without touching anything outside its bytes (run
// under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/columnar/column/bytes_column.h"
#include "engine/columnar/column/u64_column.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"
#include "tools/engine_kit/sstable/sstable_writer.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using kit::ByteVector;

// Reads what an opened column claims to hold and drops the values: damaged bytes have no right
// answer, only reads that stay in bounds.
void read_rows(const Column<std::uint64_t>& column) {
  // A damaged doc count can be huge; the cap keeps each of the many reads short.
  const std::uint32_t num_docs = std::min<std::uint32_t>(column.num_docs(), 1000);
  const std::uint32_t num_values = column.values->num_values();
  for (std::uint32_t doc = 0; doc < num_docs; ++doc) {
    const auto rows = column.index.value_row_range_of_doc(doc);
    // Rows past the values come only from damaged start offsets; the codec answers for those.
    for (std::uint32_t row = rows.start; row < rows.end && row < num_values; ++row) (void)column.values->get_val(row);
  }
}

// Runs `open` on every cut and flipped copy of the bytes. Since `open` returns nothing, it has to
// accept errors from the engine itself.
template <class Open>
void sweep(const ByteVector& written, Open open) {
  tolvaran::testing::for_each_cut(written, open);
  tolvaran::testing::for_each_flip(written, open);
}

TEST(ColumnSweep, U64AndBytesColumnsCutAndFlipped) {
  // The counts add up to 7, one for each value below, so the undamaged column is consistent.
  const std::vector<std::uint32_t> counts = {1, 0, 3, 2, 0, 1};
  const std::vector<std::uint64_t> values = {5, 900, 901, 902, 7, 7, 1 << 20};
  for (const std::uint32_t version : {1u, 2u}) {
    const auto index = kit::write_multivalued_column_index(counts, version);
    for (const auto& column_values : {kit::write_bit_packed_values(values), kit::write_linear_values(values),
                                      kit::write_blockwise_linear_values(values)}) {
      sweep(kit::write_u64_column(index, column_values), [&](const ByteVector& bytes) {
        // A refusal is as good an outcome as a column, so the error is not looked at.
        if (const auto column = open_u64_column(OwnedBytes::from_vector(bytes), version)) read_rows(*column);
      });
    }
  }

  kit::SSTableInput input;
  // The length leaves out the terminator, so the key holds the letters only.
  for (const char* word : {"a", "ab", "b", "band"}) input.keys.push_back(ByteVector(word, word + std::char_traits<char>::length(word)));
  input.options.block_size = 4;
  const auto dictionary = kit::write_sstable(input);
  ASSERT_TRUE(dictionary) << dictionary.error();
  // Docs 0, 2 and 3 of five have a value; ordinal 3 is the last of the four words.
  const auto ordinals = kit::write_u64_column(kit::write_optional_column_index(5, {0, 2, 3}),
                                              kit::write_bit_packed_values(std::vector<std::uint64_t>{3, 0, 1}));
  sweep(kit::write_bytes_column(dictionary->bytes, ordinals), [](const ByteVector& bytes) {
    const auto column = open_bytes_column(OwnedBytes::from_vector(bytes), 2);
    if (!column) return;
    read_rows(column->term_ord_column);
    // One key before all words, one that is present, one between "b" and "band", and one after
    // all. With damaged blocks any answer or error will do.
    for (const char* key : {"", "ab", "bad", "z"}) {
      (void)find_sstable_term_ord(*column->dictionary, tolvaran::Bytes(reinterpret_cast<const std::uint8_t*>(key),
                                                                      std::char_traits<char>::length(key)));
    }
  });
}

}  // namespace
}  // namespace orvalin
