// u64 columns written by the kit (every index kind, every codec) read back through their index
// and values, and the refusals of opening.
#include <gtest/gtest.h>

#include <functional>

#include "engine/columnar/column/u64_column.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"

namespace orvalin {
namespace {

using kit::ByteVector;
using Counts = std::vector<std::uint32_t>;

// What each doc holds: its values, in value-row order.
using DocValues = std::vector<std::vector<std::uint64_t>>;

// Joins the values in doc order, which is value-row order: {5}, {}, {7, 8} becomes 5, 7, 8.
std::vector<std::uint64_t> flatten(const DocValues& docs) {
  std::vector<std::uint64_t> all;
  for (const auto& values : docs) all.insert(all.end(), values.begin(), values.end());
  return all;
}

// Keeps a zero for a doc without values, so that positions stay doc ids: {5}, {}, {7, 8} gives 1,
// 0, 2.
Counts counts_of(const DocValues& docs) {
  Counts counts;
  for (const auto& values : docs) counts.push_back(static_cast<std::uint32_t>(values.size()));
  return counts;
}

// Reads each doc through its row range and compares the values in order. A failed assertion leaves
// only this function, so the caller goes on with its next layout or codec.
void expect_reads_back(const Column<std::uint64_t>& column, const DocValues& docs) {
  ASSERT_EQ(column.num_docs(), docs.size());
  for (std::uint32_t doc = 0; doc < docs.size(); ++doc) {
    const auto rows = column.index.value_row_range_of_doc(doc);
    std::vector<std::uint64_t> got;
    // An empty range runs no step and leaves `got` empty, which is what a doc without values
    // expects.
    for (std::uint32_t row = rows.start; row < rows.end; ++row) got.push_back(column.values->get_val(row));
    ASSERT_EQ(got, docs[doc]) << "doc " << doc;
  }
}

TEST(U64Column, EveryIndexKindAndCodecReadsTheValuesWritten) {
  DocValues single;
  DocValues optional;
  DocValues multi;
  // Each doc gets one value in `single`, one or none in `optional` and zero to three in `multi`.
  // Doc 7 holds 1049 in the first, 49 in the second, and 7 << 40 with the two numbers after it in
  // the third; doc 3 has nothing in the second.
  for (std::uint64_t d = 0; d < 1500; ++d) {
    single.push_back({1000 + 7 * d});
    optional.push_back(d % 3 == 0 ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>{d * d});
    multi.push_back({});
    for (std::uint64_t v = 0; v < d % 4; ++v) multi.back().push_back((d << 40) + v);
  }
  // Derived from the values themselves, so the index and the flattened values cannot disagree
  // about which docs are empty.
  std::vector<std::uint32_t> optional_docs;
  for (std::uint32_t d = 0; d < optional.size(); ++d) {
    if (!optional[d].empty()) optional_docs.push_back(d);
  }
  struct Layout {
    const char* name;
    ByteVector index;
    // Has to be the version that the index was written with, as the opening is told it and not the
    // bytes.
    std::uint32_t format_version;
    // Points at one of the three sets above, which outlive the layouts.
    const DocValues* docs;
  };
  // A full index stands for exactly one value per doc, so it can only go with `single`. The
  // multivalued index is written in both versions over the same docs.
  const std::vector<Layout> layouts = {
      {"full", kit::write_full_column_index(), 2, &single},
      {"optional", kit::write_optional_column_index(1500, optional_docs), 2, &optional},
      {"multivalued v1", kit::write_multivalued_column_index(counts_of(multi), 1), 1, &multi},
      {"multivalued v2", kit::write_multivalued_column_index(counts_of(multi), 2), 2, &multi},
  };
  using Writer = std::function<ByteVector(std::span<const std::uint64_t>)>;
  // The writers take the same flat list of values, so each codec can be paired with each index:
  // twelve columns in all.
  const std::vector<std::pair<const char*, Writer>> codecs = {
      {"bit-packed", kit::write_bit_packed_values},
      {"linear", kit::write_linear_values},
      {"blockwise linear", kit::write_blockwise_linear_values},
  };
  for (const auto& layout : layouts) {
    for (const auto& [codec_name, write_values] : codecs) {
      SCOPED_TRACE(std::string(layout.name) + ", " + codec_name);
      const auto bytes = kit::write_u64_column(layout.index, write_values(flatten(*layout.docs)));
      auto column = open_u64_column(OwnedBytes::from_vector(bytes), layout.format_version);
      ASSERT_TRUE(column) << column.error().message();
      expect_reads_back(*column, *layout.docs);
    }
  }
}

TEST(U64Column, ConstantBitPackedColumnNeedsNoPackedBytes) {
  // Amplitude 0: width 0, every row reads min_value.
  const auto values = kit::encode_bit_packed({42, 1, 0, 5}, {});
  auto column = open_u64_column(OwnedBytes::from_vector(kit::write_u64_column(kit::write_full_column_index(), values)), 2);
  ASSERT_TRUE(column) << column.error().message();
  // Five docs with the value 42 each, though the packed part was written empty.
  expect_reads_back(*column, DocValues(5, {42}));

  // Two openings of the same bytes are independent.
  const auto shared = OwnedBytes::from_vector(kit::write_u64_column(kit::write_full_column_index(), values));
  auto first = open_u64_column(shared, 2);
  auto second = open_u64_column(shared, 2);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->values.get(), second->values.get());
  // Holding the first column in an optional lets the test destroy it now and not at the end of the
  // scope.
  std::optional<Column<std::uint64_t>> dropped(std::move(*first));
  dropped.reset();
  // Row 4 is the last one; it must still read after the other column over the same bytes is gone.
  EXPECT_EQ(second->values->get_val(4), 42u);
}

TEST(U64Column, OpeningRefusesDamagedColumns) {
  struct Refusal {
    const char* name;
    ByteVector bytes;
    IoErrorKind kind;
    std::string message;
  };
  // Good parts, so that each case that uses them is damaged in the other part only.
  const ByteVector full = kit::write_full_column_index();
  const ByteVector values = kit::write_bit_packed_values(std::vector<std::uint64_t>{1, 2, 3});
  // Where both parts are bad, the index error is expected, as the index is opened before the
  // codec. The lengths are read from the last four bytes, lowest first: {0, 5, 0, 0, 0} asks for
  // an index of 5 bytes where one is left. In the last two cases each part is good by itself, but
  // the index counts 4 rows over 3 values, which only a check across both parts can find.
  const std::vector<Refusal> refusals = {
      {"no values part", kit::write_u64_column(full, {}), IoErrorKind::InvalidData, "Failed to read codec type"},
      {"codec byte 3", kit::write_u64_column(full, {3, 0x80, 0x81, 0x80, 0x80}), IoErrorKind::InvalidData,
       "Failed to read codec type"},
      {"empty index before a bad codec", kit::write_u64_column({}, {9}), IoErrorKind::UnexpectedEof,
       "Failed to deserialize column index. Empty buffer."},
      {"bad index kind before a bad codec", kit::write_u64_column({7}, {9}), IoErrorKind::InvalidData, "Invalid data"},
      {"codec error", kit::write_u64_column(full, {0, 0x80, 0x80}), IoErrorKind::InvalidData,
       "GCD of 0 is forbidden"},
      {"shorter than the index length", {0, 0, 0}, IoErrorKind::InvalidData,
       "column of 3 bytes has no room for its 4-byte index length"},
      {"index length past the bytes", {0, 5, 0, 0, 0}, IoErrorKind::InvalidData,
       "column of 5 bytes cannot hold a column index of 5 bytes"},
      {"optional index past the values", kit::write_u64_column(kit::write_optional_column_index(10, {1, 2, 3, 4}), values),
       IoErrorKind::InvalidData, "column index refers to 4 value rows, but the column holds 3 values"},
      {"multivalued index past the values", kit::write_u64_column(kit::write_multivalued_column_index({2, 2}, 2), values),
       IoErrorKind::InvalidData, "column index refers to 4 value rows, but the column holds 3 values"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    // Version 2 for all cases, matching the multivalued index written above.
    const auto column = open_u64_column(OwnedBytes::from_vector(r.bytes), 2);
    ASSERT_FALSE(column);
    EXPECT_EQ(column.error().kind(), r.kind);
    EXPECT_EQ(column.error().message(), r.message);
  }
}

}  // namespace
}  // namespace orvalin
