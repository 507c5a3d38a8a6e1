// The column range doc set over a column whose reads are recorded: windows of docs that grow
// while they come back empty, never beyond 100,000 docs, that return to 128 after a long seek,
// and that are never read for a range outside the column's values.
#include "engine/query/range_query/range_doc_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/columnar/column_values/column_values_reads.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"

namespace orvalin {
namespace {

class RecordedValues final : public columnar::ColumnValuesReads<RecordedValues, std::uint64_t> {
 public:
  explicit RecordedValues(std::vector<std::uint64_t> values) : values_(std::move(values)) {}

  std::uint64_t get_val(std::uint32_t row) const override { return values_[row]; }
  void row_ids_in_value_range(columnar::ValueRange<std::uint64_t> range, columnar::RowRange rows,
                              std::vector<std::uint32_t>& out) const override {
    windows.push_back(rows);
    for (std::uint32_t row = rows.start; row < rows.end; ++row) {
      if (values_[row] >= range.start && values_[row] <= range.end) out.push_back(row);
    }
  }
  std::uint64_t min_value() const override { return *std::ranges::min_element(values_); }
  std::uint64_t max_value() const override { return *std::ranges::max_element(values_); }
  std::uint32_t num_values() const override { return static_cast<std::uint32_t>(values_.size()); }

  mutable std::vector<columnar::RowRange> windows;

 private:
  std::vector<std::uint64_t> values_;
};

// A full column of `size` zeros with a 1 at each of `ones`, whose reads are recorded.
struct Recorded {
  Recorded(std::uint32_t size, std::initializer_list<std::uint32_t> ones)
      : values(std::make_shared<const RecordedValues>(zeros_with_ones(size, ones))),
        column{full_index(), values} {}

  // A stored index whose kind byte says full.
  static ColumnIndex full_index() { return *open_column_index(OwnedBytes::from_vector({0}), 2); }

  static std::vector<std::uint64_t> zeros_with_ones(std::uint32_t size, std::initializer_list<std::uint32_t> ones) {
    std::vector<std::uint64_t> out(size, 0);
    for (std::uint32_t row : ones) out[row] = 1;
    return out;
  }

  std::shared_ptr<const RecordedValues> values;
  Column<std::uint64_t> column;
};

std::uint32_t width(const columnar::RowRange& range) { return range.end - range.start; }

TEST(RangeDocSet, FullScanGrowsWindowsUpToTheLargestAndFindsEveryMatch) {
  const Recorded recorded(250'000, {5, 200'000, 249'999});
  RangeDocSet<std::uint64_t> set(recorded.column, {1, 1});
  EXPECT_EQ(set.size_hint(), 25'000u);
  EXPECT_EQ(set.cost(), 200'000u);
  std::vector<DocId> docs;
  for (DocId doc = set.doc(); doc != TERMINATED; doc = set.advance()) docs.push_back(doc);
  EXPECT_EQ(docs, (std::vector<DocId>{5, 200'000, 249'999}));
  EXPECT_EQ(set.advance(), TERMINATED);

  const auto& windows = recorded.values->windows;
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.front().start, 0u);
  EXPECT_EQ(width(windows.front()), kFirstFetchHorizon);
  for (std::size_t i = 1; i < windows.size(); ++i) {
    EXPECT_EQ(windows[i].start, windows[i - 1].end) << "windows follow each other";
    EXPECT_LE(width(windows[i]), kLargestFetchHorizon);
  }
  EXPECT_EQ(windows.back().end, 250'000u);
  EXPECT_TRUE(std::ranges::any_of(windows, [](auto& w) { return width(w) == kLargestFetchHorizon; }));
}

TEST(RangeDocSet, ALongSeekStartsASmallWindowAtTheTarget) {
  const Recorded recorded(100'000, {2, 5'000, 5'001, 90'000});
  RangeDocSet<std::uint64_t> set(recorded.column, {1, 1});
  ASSERT_EQ(set.doc(), 2u);
  const std::size_t before = recorded.values->windows.size();
  EXPECT_EQ(set.seek(4'990), 5'000u);
  const columnar::RowRange after_seek = recorded.values->windows.at(before);
  EXPECT_EQ(after_seek.start, 4'990u);
  EXPECT_EQ(width(after_seek), kFirstFetchHorizon);

  // A short seek keeps the grown window; seek_exact answers from the loaded docs.
  EXPECT_EQ(set.seek_exact(5'001), (SeekExactResult{false, 5'001}));
  EXPECT_EQ(set.seek_exact(5'002), (SeekExactResult{true, 90'000}));
  EXPECT_EQ(set.seek_exact(TERMINATED), (SeekExactResult{true, TERMINATED}));
  EXPECT_EQ(set.seek(95'000), TERMINATED);
  EXPECT_EQ(set.advance(), TERMINATED);
  EXPECT_EQ(set.doc(), TERMINATED);
}

TEST(RangeDocSet, ARangeOutsideTheValuesNeverReadsTheColumn) {
  const Recorded recorded(1'000, {3});
  RangeDocSet<std::uint64_t> set(recorded.column, {2, 9});
  EXPECT_EQ(set.doc(), TERMINATED);
  EXPECT_EQ(set.seek(10), TERMINATED);
  DocBuffer buffer;
  EXPECT_EQ(set.fill_buffer(buffer), 0u);
  EXPECT_TRUE(recorded.values->windows.empty());
}

// A multivalued column whose docs hold far more values than a window has docs: the rows are
// read 100,000 at a time, and a doc whose values straddle two reads is found once.
TEST(RangeDocSet, ManyValuesPerDocAreReadInBoundedParts) {
  const std::vector<std::uint32_t> counts = {150'000, 1, 0, 120'000, 3};
  std::uint32_t total = 0;
  for (std::uint32_t count : counts) total += count;
  std::vector<std::uint64_t> values(total, 0);
  values[150'000] = 1;  // doc 1's only value
  for (const std::uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    const auto values_read = std::make_shared<const RecordedValues>(values);
    auto index =
        open_column_index(OwnedBytes::from_vector(kit::write_multivalued_column_index(counts, version)), version);
    ASSERT_TRUE(index.has_value());
    RangeDocSet<std::uint64_t> zeros(Column<std::uint64_t>{*index, values_read}, {0, 0});
    std::vector<DocId> docs;
    for (DocId doc = zeros.doc(); doc != TERMINATED; doc = zeros.advance()) docs.push_back(doc);
    EXPECT_EQ(docs, (std::vector<DocId>{0, 3, 4}));
    ASSERT_GE(values_read->windows.size(), 3u);
    for (const auto& rows : values_read->windows) EXPECT_LE(width(rows), kLargestFetchHorizon);
    EXPECT_EQ(values_read->windows.back().end, total);

    RangeDocSet<std::uint64_t> ones(Column<std::uint64_t>{*index, values_read}, {1, 1});
    EXPECT_EQ(ones.doc(), 1u);
    EXPECT_EQ(ones.advance(), TERMINATED);
  }
}

}  // namespace
}  // namespace orvalin
