// Column indexes of every kind, written by the kit, against what each doc was written with: the
// value rows of each doc, doc ranges to row ranges and value rows back to docs.
#include <gtest/gtest.h>

#include <random>

#include "engine/columnar/column_index/column_index.h"
#include "engine/storage/invariant.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tools/engine_kit/columnar/column_index/optional_index_writer.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"

namespace orvalin {
namespace {

using Counts = std::vector<std::uint32_t>;
using Rows = std::vector<std::uint32_t>;
using kit::StartIndexCodec;

// Opens an index that should be good. On an error it records a failure and returns an empty index,
// so the caller has something to work on and fails at its own checks.
ColumnIndex open_or_fail(const kit::ByteVector& bytes, std::uint32_t format_version = 2) {
  auto index = open_column_index(OwnedBytes::from_vector(bytes), format_version);
  if (!index) {
    ADD_FAILURE() << index.error().message();
    return ColumnIndex(EmptyColumnIndex{});
  }
  return std::move(*index);
}

// What each doc holds, and the value rows that follow from it.
struct Model {
  Counts counts;
  Rows starts;  // starts[d]: the first value row of doc d; starts[num_docs]: the total

  // Sums the counts into start offsets: counts 2, 0, 3 give starts 0, 2, 2, 5. There is always one
  // more start than docs, so starts[d + 1] is valid for each doc, and no docs leave a single 0.
  explicit Model(Counts value_counts) : counts(std::move(value_counts)), starts{0} {
    for (const std::uint32_t count : counts) starts.push_back(starts.back() + count);
  }
  std::uint32_t num_docs() const { return static_cast<std::uint32_t>(counts.size()); }
  // Finds the first start above the row and steps back one. With starts 0, 2, 2, 5, row 2 stops at
  // the 5 and gives doc 2, passing over doc 1, which has no values. The row must be below the
  // total, or the result is no doc.
  std::uint32_t owner(std::uint32_t row) const {
    return static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin() - 1);
  }
};

// An empty range may lie anywhere, so only start == end is asked of it; other ranges must match at
// both ends.
void expect_rows_eq(columnar::RowRange got, std::uint32_t start, std::uint32_t end, const std::string& what) {
  if (start == end) {
    EXPECT_EQ(got.start, got.end) << what << ": expected an empty range";
  } else {
    EXPECT_EQ(got.start, start) << what;
    EXPECT_EQ(got.end, end) << what;
  }
}

// Every doc's rows, a table of doc ranges with their rows, and those rows (all of them, and
// every third) back to docs.
void expect_matches(const ColumnIndex& index, const Model& model) {
  const std::uint32_t num_docs = model.num_docs();
  // The total number of value rows is passed in because a full index stores no doc count and can
  // only take it from there.
  ASSERT_EQ(index.num_docs(model.starts.back()), num_docs);
  // A full index knows no doc count: docs past it are only asked of the other kinds.
  const std::uint32_t probe_end = index.kind() == ColumnIndexKind::Full ? num_docs : num_docs + 1;
  for (std::uint32_t doc = 0; doc < probe_end; ++doc) {
    // The doc just past the end counts as one without values, so it must get an empty range.
    const std::uint32_t count = doc < num_docs ? model.counts[doc] : 0;
    const std::uint32_t start = doc < num_docs ? model.starts[doc] : 0;
    expect_rows_eq(index.value_row_range_of_doc(doc), start, start + count, "doc " + std::to_string(doc));
  }
  std::vector<DocRange> ranges = {{0, num_docs}, {0, 0}, {num_docs, num_docs}, {num_docs / 3, num_docs / 2}};
  // With no docs this range would read past the model's starts.
  if (num_docs > 0) ranges.push_back({0, 1});
  // Ranges that start at, and reach across, doc ids around 2^6 and 2^16, where they exist.
  for (const std::uint32_t edge : {63u, 64u, 65535u, 65536u, 65537u}) {
    if (edge < num_docs) ranges.push_back({edge, num_docs});
    // An edge below num_docs means edge + 1 is at most num_docs, which is still a valid position
    // in starts.
    if (edge < num_docs) ranges.push_back({edge - 1, edge + 1});
  }
  for (const DocRange docs : ranges) {
    const std::string what = "docs " + std::to_string(docs.start) + ".." + std::to_string(docs.end);
    const auto rows = index.doc_range_to_row_range(docs);
    // Stricter than for single docs: even an empty doc range has to give the exact row where it
    // lies.
    ASSERT_EQ(rows.start, model.starts[docs.start]) << what;
    ASSERT_EQ(rows.end, model.starts[docs.end]) << what;
    for (const std::uint32_t step : {1u, 3u}) {
      Rows ranks;
      for (std::uint32_t row = rows.start; row < rows.end; row += step) ranks.push_back(row);
      Rows expected;
      // The rows ascend, so rows of the same doc are neighbours and comparing with the last doc is
      // enough to name each doc once. With counts 2, 0, 3, rows 0 to 4 give docs 0 and 2, and so
      // do rows 0 and 3 at step 3.
      for (const std::uint32_t row : ranks) {
        if (expected.empty() || expected.back() != model.owner(row)) expected.push_back(model.owner(row));
      }
      // Replaces the rows by their docs in place, so `ranks` can come back shorter. The rows start
      // at the first row of docs.start, as the call requires.
      index.value_rows_to_doc_ids(docs.start, ranks);
      ASSERT_EQ(ranks, expected) << what << " step " << step;
    }
  }
}

// Makes a doc empty with the given chance, otherwise gives it 1 to max_count values. The remainder
// is 0 to 99, so 0 percent leaves no doc empty and 100 percent leaves all of them empty. The same
// seed gives the same counts on every run.
Counts random_counts(std::uint32_t num_docs, std::uint32_t max_count, unsigned seed, int percent_empty) {
  std::mt19937 random(seed);
  Counts counts(num_docs);
  for (auto& count : counts) count = static_cast<int>(random() % 100) < percent_empty ? 0 : 1 + random() % max_count;
  return counts;
}

// The docs with at least one value, ascending, as the optional index writer is given them.
Rows docs_of(const Counts& counts) {
  Rows docs;
  for (std::uint32_t d = 0; d < counts.size(); ++d) {
    if (counts[d] > 0) docs.push_back(d);
  }
  return docs;
}

TEST(ColumnIndex, FullIndexMapsDocsToThemselves) {
  const auto index = open_or_fail({0, 7, 7});  // bytes after the kind byte are ignored
  ASSERT_EQ(index.kind(), ColumnIndexKind::Full);
  expect_matches(index, Model(Counts(1000, 1)));
}

TEST(ColumnIndex, EmptyIndexHasNoValues) {
  // Built directly and not from bytes. It carries its own doc count, so num_docs answers 70
  // although it is passed 0 rows.
  const ColumnIndex index(EmptyColumnIndex{70});
  EXPECT_EQ(index.num_docs(0), 70u);
  expect_rows_eq(index.value_row_range_of_doc(3), 0, 0, "doc 3");
  // Both ends are 0 wherever the docs lie, because no row comes before them.
  const auto rows = index.doc_range_to_row_range({5, 60});
  EXPECT_EQ(rows.start, 0u);
  EXPECT_EQ(rows.end, 0u);
  Rows ranks = {1, 2, 3};
  index.value_rows_to_doc_ids(5, ranks);
  // No row belongs to any doc here, so all the given rows are dropped.
  EXPECT_TRUE(ranks.empty());
}

TEST(ColumnIndex, OptionalIndexAgainstTheDocsWritten) {
  // From a value in every doc to none at all, with an even mix and a sparse one between.
  for (const int percent_empty : {0, 50, 97, 100}) {
    SCOPED_TRACE(percent_empty);
    // At most one value per doc, and 17 docs more than three times 65536, so the ids run past
    // several multiples of 2^16.
    const Counts counts = random_counts(3 * 65536 + 17, 1, 5, percent_empty);
    const auto index = open_or_fail(kit::write_optional_column_index(static_cast<std::uint32_t>(counts.size()), docs_of(counts)));
    // Even with no doc empty, the index must stay optional and not turn into a full one.
    ASSERT_EQ(index.kind(), ColumnIndexKind::Optional);
    expect_matches(index, Model(counts));
  }
}

TEST(ColumnIndex, MultivaluedIndexAgainstTheValuesWritten) {
  struct Case {
    const char* name;
    Counts counts;
  };
  // The small cases cover no docs, no values, and empty docs in the middle and at the end: 2, 0,
  // 0, 3, 1, 0 has starts 0, 2, 2, 2, 5, 6, 6. The two large ones go past 65536 docs, one mostly
  // empty and one mostly filled.
  const std::vector<Case> cases = {
      {"no docs", {}},
      {"docs without values", Counts(10, 0)},
      {"one value each", Counts(100, 1)},
      {"few", {2, 0, 0, 3, 1, 0}},
      {"many docs, mostly empty", random_counts(2 * 65536 + 3, 4, 11, 90)},
      {"many docs, dense", random_counts(70000, 3, 12, 5)},
  };
  for (const auto& c : cases) {
    for (const std::uint32_t version : {1u, 2u}) {
      for (const auto codec : {StartIndexCodec::BitPacked, StartIndexCodec::Linear, StartIndexCodec::BlockwiseLinear}) {
        SCOPED_TRACE(std::string(c.name) + " version " + std::to_string(version) + " codec " +
                     std::to_string(static_cast<int>(codec)));
        // The version is given to both writer and opener, as the two layouts differ.
        const auto index = open_or_fail(kit::write_multivalued_column_index(c.counts, version, codec), version);
        ASSERT_EQ(index.kind(), ColumnIndexKind::Multivalued);
        // Only version 2 stores which docs have values; version 1 works from start offsets alone.
        ASSERT_EQ(std::get<MultivaluedIndex>(index.variant()).optional_index().has_value(), version != 1);
        expect_matches(index, Model(c.counts));
      }
    }
  }
}

TEST(ColumnIndex, MultivaluedRowsBeforeTheRangeStartBreakThePrecondition) {
  const Counts counts = {2, 3, 1};  // rows: doc 0 [0, 2), doc 1 [2, 5), doc 2 [5, 6)
  const auto v1 = open_or_fail(kit::write_multivalued_column_index(counts, 1), 1);
  const auto v2 = open_or_fail(kit::write_multivalued_column_index(counts, 2), 2);
  // With no rows there is no first row to compare, so the same start doc that fails further down
  // passes here.
  for (const auto* index : {&v1, &v2}) {
    Rows untouched;
    index->value_rows_to_doc_ids(2, untouched);  // nothing to check on no rows
    EXPECT_TRUE(untouched.empty());
  }
  // Row 1 belongs to doc 0, while the call starts at doc 1, whose first row is 2.
  Rows ranks = {1, 2};
  try {
    v1.value_rows_to_doc_ids(1, ranks);
    // Reached only if the call returns normally, which would mean the check is gone.
    ADD_FAILURE() << "no invariant failure";
  } catch (const InvariantViolation& e) {
    EXPECT_STREQ(e.what(), "assertion failed: self.start_index_column.get_val(docid_start) <= ranks[0]");
  }
  // Set again, because the call above works on its argument in place. Version 2 compares the start
  // doc's position among the docs with values, not its first row 5, so the row has to be below 2
  // to trip it.
  ranks = {1};
  try {
    v2.value_rows_to_doc_ids(2, ranks);  // doc 2 is the third doc with values: position 2 > row 1
    ADD_FAILURE() << "no invariant failure";
  } catch (const InvariantViolation& e) {
    EXPECT_STREQ(e.what(), "assertion failed: cur_pos_in_idx <= ranks[0]");
  }
}

TEST(ColumnIndex, OpeningRefusesDamagedIndexes) {
  struct Refusal {
    const char* name;
    kit::ByteVector bytes;
    std::uint32_t format_version;
    IoErrorKind kind;
    std::string message;
  };
  // Puts the kind byte in front of a body, which the caller's bytes do not include.
  auto with_kind = [](std::uint8_t kind, kit::ByteVector body) {
    body.insert(body.begin(), kind);
    return body;
  };
  // A version-2 index whose start column lists one doc with values too many.
  kit::ByteVector extra_start = kit::write_optional_index(4, {1});
  // One byte is enough for the length of an index with a single doc; the other three length bytes
  // are written as zeros.
  const auto optional_len = static_cast<std::uint8_t>(extra_start.size());
  // Two entries give three start offsets, while one doc with values needs two: its start and the
  // total.
  const auto starts = kit::write_start_index_column({2, 5}, StartIndexCodec::BitPacked);
  extra_start.insert(extra_start.end(), starts.begin(), starts.end());
  // The length of the optional index closes the body as four bytes, lowest first, so the opener
  // can split the two parts from the end.
  extra_start.insert(extra_start.end(), {optional_len, 0, 0, 0});

  // The sizes in the messages leave out the kind byte: {2, 0, 0, 0} is reported as 3 bytes. In the
  // case of a length past the bytes, 7 bytes lose 4 to the length and leave 3, one fewer than the
  // 4 asked for. The next case asks for exactly those 3, so it gets past the length check and
  // fails inside the optional index.
  const std::vector<Refusal> refusals = {
      {"no bytes", {}, 2, IoErrorKind::UnexpectedEof, "Failed to deserialize column index. Empty buffer."},
      {"kind 3", {3, 0, 0, 0, 0}, 2, IoErrorKind::InvalidData, "Invalid data"},
      {"kind 255", {255}, 1, IoErrorKind::InvalidData, "Invalid data"},
      {"optional without its block count", {1, 0x80}, 2, IoErrorKind::InvalidData,
       "optional index of 1 bytes has no room for its 2-byte block count"},
      {"version 1 without start offsets", {2}, 1, IoErrorKind::InvalidData, "Failed to read codec type"},
      {"version 1 with 0 start offsets", with_kind(2, kit::encode_bit_packed({0, 1, 0, 0}, {})), 1,
       IoErrorKind::InvalidData, "multivalued index has no start offsets, not even the total"},
      {"version 2 shorter than its length", {2, 0, 0, 0}, 2, IoErrorKind::InvalidData,
       "multivalued index of 3 bytes has no room for its 4-byte optional index length"},
      {"version 2 length past the bytes", {2, 0x80, 0, 0, 4, 0, 0, 0}, 2, IoErrorKind::InvalidData,
       "multivalued index of 7 bytes cannot hold an optional index of 4 bytes"},
      {"version 2 with a damaged optional index", {2, 0x05, 0, 0, 3, 0, 0, 0}, 2, IoErrorKind::InvalidData,
       "Reach end of buffer while reading VInt"},
      {"version 2 start offsets of another count", with_kind(2, extra_start), 2, IoErrorKind::InvalidData,
       "multivalued index has 3 start offsets for 1 docs with values, not one more"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    // Each case names its version, because the same kind byte leads to different layouts and
    // errors in versions 1 and 2.
    const auto index = open_column_index(OwnedBytes::from_vector(r.bytes), r.format_version);
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error().kind(), r.kind);
    EXPECT_EQ(index.error().message(), r.message);
  }
}

}  // namespace
}  // namespace orvalin
