// Columnar files of every directory form, cut at every length and with every byte flipped:
// opening, listing and reading the handles gives values or errors, never a read outside the
// file's bytes (run under the sanitizers) or a crash.
#include <gtest/gtest.h>

#include "tests/engine/columnar/reader/columnar_test_support.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using testing::Bytes;
using testing::bytes_of;

// Returns the number of columns listed, so that the sweep can tell it reached the listing.
std::size_t exercise(const Bytes& bytes) {
  const auto opened = testing::open_bytes(bytes);
  if (!opened) return 0;
  std::size_t listed_columns = 0;
  for (const char* name : {"", "a", "ab", "b", "bb", "zz"}) {
    const auto listed = list_columns(*opened->columnar, name);
    if (!listed) continue;
    listed_columns += listed->size();
    for (const auto& handle : *listed) {
      const auto column = handle.file_slice.read_bytes();
      EXPECT_TRUE(column.has_value());
      EXPECT_LE(handle.file_slice.end(), bytes.size());
    }
  }
  return listed_columns;
}

TEST(ColumnarSweep, CutsAndFlippedBytesNeverReadOutside) {
  kit::ColumnarFileInput input;
  input.columns = {{"a", 1, bytes_of("a1")}, {"a", 4, bytes_of("a4")},   {"ab", 0, bytes_of("ab0")},
                   {"b", 6, bytes_of("b6")}, {"bb", 5, bytes_of("bb5")}, {"c", 7, bytes_of("")}};
  input.num_rows = 3;
  for (const auto index : {kit::SSTableIndexForm::SingleBlock, kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    for (const bool zstd : {false, true}) {
      input.directory.index = index;
      input.directory.zstd_blocks = zstd;
      input.directory.block_size = 8;
      const Bytes file = testing::write_or_fail(input);
      ASSERT_FALSE(file.empty());
      tolvaran::testing::for_each_cut(file, [&](const Bytes& cut) { exercise(cut); });
      std::size_t listed_after_flips = 0;
      tolvaran::testing::for_each_flip(file, [&](const Bytes& damaged) { listed_after_flips += exercise(damaged); });
      // Flips in the column data leave the file readable, so listings ran over damaged files.
      EXPECT_GT(listed_after_flips, 0u);
    }
  }
}

}  // namespace
}  // namespace orvalin
