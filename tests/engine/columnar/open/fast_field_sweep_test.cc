// Fast-field files and address columns cut at every length and with bytes flipped: lookups and
// openings give a column, none or an error, and every opened column reads its docs' rows without
// touching anything outside its bytes (run under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/columnar/open/fast_field_columns.h"
#include "engine/columnar/open/open_dynamic_column.h"
#include "tests/engine/columnar/open/fast_field_test_support.h"
#include "tests/engine/columnar/open/read_columns.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using testing::ByteVector;
using testing::read_column;
using testing::read_dynamic_column;

// Runs the same callback over both kinds of damage. The callback must accept any bytes and may
// treat a refusal as a normal result.
template <class Open>
void sweep(const ByteVector& written, Open open) {
  tolvaran::testing::for_each_cut(written, open);
  tolvaran::testing::for_each_flip(written, open);
}

// Covers a doc without values, a doc with two values out of order, and the largest 128-bit
// address, far from the others.
const kit::DocValues<columnar::u128> kAddresses = {{10}, {}, {12, 11}, {~columnar::u128{0}}, {7}};

TEST(FastFieldSweep, AddressColumnsCutAndFlipped) {
  for (const std::uint32_t version : {1u, 2u}) {
    // Declared inside the version loop so that each format version has to reach the threshold by
    // itself.
    std::size_t opened = 0;
    const ByteVector written = kit::write_ip_column(kAddresses, version);
    sweep(written, [&](const ByteVector& bytes) {
      // Built by hand without a columnar file around it, so the damage reaches the column's own
      // bytes and not a directory. The handle must carry the version the bytes were written with.
      const ColumnHandle handle{FileSlice(OwnedBytes::from_vector(bytes)), version, ColumnType::IpAddr};
      if (const auto column = open_dynamic_column(handle)) {
        // Opening alone is not enough: reading the rows is what would touch bytes outside a
        // damaged column.
        read_dynamic_column(*column);
        ++opened;
      }
    });
    // The bound grows with the column's size, so the test fails if nearly all damaged inputs are
    // refused and hardly any reads take place.
    EXPECT_GT(opened, written.size()) << "version " << version;
  }
}

TEST(FastFieldSweep, ColumnarFilesCutAndFlipped) {
  const SchemaHandle schema = testing::schema_of(R"([
    {"name": "n", "type": "i64", "options": {"indexed": false, "stored": false, "fast": true}},
    {"name": "t", "type": "text", "options": {"fast": true}},
    {"name": "ip", "type": "ip_addr",
     "options": {"fast": true, "stored": false, "indexed": false, "fieldnorms": false}},
    {"name": "j", "type": "json_object", "options": {"stored": false, "fast": true}}
  ])");
  // The columns differ in type and layout: "n" is stored under two types, one of them with the
  // linear codec, "t" has a dictionary, and "j" is reached through a JSON path. Some columns also
  // have docs with no value or with two.
  kit::ColumnarFileInput input;
  input.num_rows = 5;
  input.directory.block_size = 16;  // several directory blocks
  input.columns = {
      {"n", static_cast<std::uint8_t>(ColumnType::I64), kit::write_code_column({{1}, {2, 3}, {}, {4}, {5}}, 2)},
      {"n", static_cast<std::uint8_t>(ColumnType::F64),
       kit::write_code_column({{9}, {8}, {7}, {6}, {5}}, 2, kit::ValuesCodec::Linear)},
      {"t", static_cast<std::uint8_t>(ColumnType::Str), testing::text_column({{"b", "a"}, {}, {"c"}, {"a"}, {}}, 2)},
      {"ip", static_cast<std::uint8_t>(ColumnType::IpAddr), kit::write_ip_column(kAddresses, 2)},
      {"j\x01k", static_cast<std::uint8_t>(ColumnType::Bool), kit::write_code_column({{0}, {1}, {1}, {0}, {1}}, 2)},
  };
  const ByteVector written = testing::write_file(input).bytes;
  // Counts opened columns, not files. A file whose columns all survive adds five: two for "n" and
  // one each for "t", "ip" and "j.k".
  std::size_t opened = 0;
  const ColumnType every_type[] = {ColumnType::I64,  ColumnType::U64,  ColumnType::F64,    ColumnType::Bytes,
                                   ColumnType::Str,  ColumnType::Bool, ColumnType::IpAddr, ColumnType::DateTime};
  sweep(written, [&](const ByteVector& bytes) {
    // Opened without an assertion, because damage to the footer or directory may well be refused
    // here.
    const auto readers = open_columnar_reader(FileSlice(OwnedBytes::from_vector(bytes)), schema);
    if (!readers) return;
    for (const char* path : {"n", "t", "ip", "j.k"}) {
      // Asks for each type on each path, not only the stored ones, since a flipped byte can change
      // the type or name recorded in the directory.
      for (const ColumnType type : every_type) {
        const auto handle = find_fast_field_columns(*readers, path, type);
        // An error and an absent column are both acceptable, and neither adds to the count.
        if (!handle || !*handle) continue;
        if (const auto column = open_dynamic_column(**handle)) {
          read_dynamic_column(*column);
          ++opened;
        }
      }
      // Goes through the separate route that opens stored codes. Its columns are read but not
      // counted, so the threshold rests on the typed openings.
      const auto codes = open_fast_field_column(*readers, path, std::nullopt);
      if (codes && *codes) read_column((*codes)->column);
    }
  });
  // Most damage hits one column or none, so the reads run on most of the damaged files.
  EXPECT_GT(opened, 3 * written.size());
}

}  // namespace
}  // namespace orvalin
