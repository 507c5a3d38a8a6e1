// Fast-field columns of every kind the kit writes, read back through the columnar readers.
#include <gtest/gtest.h>

#include "engine/columnar/column/bytes_column.h"
#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/column_index/column_index.h"
#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "engine/columnar/reader/columnar_reader.h"
#include "engine/columnar/reader/list_columns.h"
#include "tests/engine/index_kit/index_kit_test_support.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::kit::testing {
namespace {

using Codes = std::vector<std::vector<std::uint64_t>>;

// One column decoded into plain values, so that an expected row can be compared field by field.
struct ReadColumn {
  ColumnType type;
  ColumnIndexKind index_kind;
  // The outer index is the doc id; a doc without values has an empty entry.
  Codes per_doc;               // codes, or ordinals for bytes and text columns
  std::uint64_t num_terms = 0;  // bytes and text columns
};

// The column index maps a doc to a half-open range of rows and the values are read by row. An
// empty range still adds an empty entry, which keeps later docs at their own position.
Codes codes_per_doc(const Column<std::uint64_t>& column, std::uint32_t num_docs) {
  Codes out;
  for (std::uint32_t doc = 0; doc < num_docs; ++doc) {
    auto& codes = out.emplace_back();
    const auto rows = column.index.value_row_range_of_doc(doc);
    for (std::uint32_t row = rows.start; row < rows.end; ++row) codes.push_back(column.values->get_val(row));
  }
  return out;
}

// Gives nullopt on each failed step, and also when the name has no column or several; the caller
// only learns that the column could not be read as one.
std::optional<ReadColumn> read_column(const FastFieldReaders& fast, const std::string& name) {
  auto handles = list_columns(*fast.columnar, name);
  if (!handles || handles->size() != 1) return std::nullopt;
  const ColumnHandle& handle = (*handles)[0];
  auto bytes = handle.file_slice.read_bytes();
  if (!bytes) return std::nullopt;
  const std::uint32_t num_docs = fast.columnar->num_rows();
  // Text and bytes columns are a dictionary of distinct values plus a u64 column of ordinals into
  // it, so they need their own opener and the ordinals are what gets compared.
  if (handle.column_type == ColumnType::Str || handle.column_type == ColumnType::Bytes) {
    auto column = open_bytes_column(*bytes, handle.format_version);
    if (!column) return std::nullopt;
    return ReadColumn{handle.column_type, column->term_ord_column.index.kind(),
                      codes_per_doc(column->term_ord_column, num_docs), column->num_terms()};
  }
  // The remaining types are opened as plain u64 codes; the handle's column type tells which
  // mapping made them.
  auto column = open_u64_column(*bytes, handle.format_version);
  if (!column) return std::nullopt;
  return ReadColumn{handle.column_type, column->index.kind(), codes_per_doc(*column, num_docs), 0};
}

// Expected values go through the engine's own mapping to u64, since a signed, float or date column
// holds mapped codes and not the values themselves.
template <class T>
std::uint64_t code(T value) {
  return columnar::value_to_u64(value);
}

TEST(IndexKitFastFieldsTest, EveryValueKindBecomesAColumnOfItsType) {
  SchemaBuilder builder;
  NumericOptions numeric;
  numeric.fast = true;
  DateOptions date;
  date.fast = true;
  BytesOptions bytes;
  bytes.fast = true;
  TextOptions text;
  // Without a tokenizer the whole text is one value: "Beta" keeps its capital. With "default" each
  // lowercased token is a value of its own.
  text.fast.value = FastFieldIsEnabled{true};
  TextOptions tokenized;
  tokenized.fast.value = FastFieldEnabledWithTokenizer{TokenizerName("default")};
  // Field numbers follow the order of these calls, and the documents below use the bare numbers.
  ASSERT_TRUE(builder.add_field({"id", FieldType::u64(numeric)}));             // 0: one value each
  ASSERT_TRUE(builder.add_field({"delta", FieldType::i64(numeric)}));          // 1: doc 1 has none
  ASSERT_TRUE(builder.add_field({"weights", FieldType::f64(numeric)}));        // 2: several values
  ASSERT_TRUE(builder.add_field({"flag", FieldType::boolean(numeric)}));       // 3
  ASSERT_TRUE(builder.add_field({"when", FieldType::date(date)}));             // 4
  ASSERT_TRUE(builder.add_field({"blob", FieldType::bytes(bytes)}));           // 5
  ASSERT_TRUE(builder.add_field({"label", FieldType::str(text)}));             // 6
  ASSERT_TRUE(builder.add_field({"words", FieldType::str(tokenized)}));        // 7
  ASSERT_TRUE(builder.add_field({"unused", FieldType::u64(numeric)}));         // 8: no values
  IndexInput input;
  input.schema = builder.build();
  SegmentInput& segment = input.segments.emplace_back();
  segment.documents.push_back(Document()
                                  .add_u64(0, 7)
                                  .add_i64(1, -5)
                                  .add_f64(2, 1.5)
                                  .add_f64(2, -2.0)
                                  .add_bool(3, true)
                                  .add_date(4, DateTime{-1000})
                                  .add_bytes(5, {0xFF, 0x00})
                                  .add_text(6, "Beta")
                                  .add_text(7, "Red red FISH"));
  // Leaves out fields 1, 2, 5 and 7, so those columns need an index that can say a doc has no
  // value.
  segment.documents.push_back(
      Document().add_u64(0, 9).add_bool(3, false).add_date(4, DateTime{2000}).add_text(6, "Alpha"));
  segment.documents.push_back(Document()
                                  .add_u64(0, 1ULL << 40)
                                  .add_i64(1, 3)
                                  .add_f64(2, 0.25)
                                  .add_bool(3, true)
                                  .add_date(4, DateTime{0})
                                  .add_bytes(5, {0x01})
                                  .add_text(6, "Beta")
                                  .add_text(7, "blue"));

  // `written` owns the directory and the meta that the references below point into, so it has to
  // stay in scope.
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const RamDirectory& directory = written->directory;
  const auto& meta = written->meta;
  auto fast = open_columnar_reader(open_body(directory, meta->segments[0], SegmentFileKind::FastFields), meta->schema);
  ASSERT_TRUE(fast.has_value());

  struct Expected {
    const char* name;
    ColumnType type;
    ColumnIndexKind index_kind;
    Codes per_doc;
    std::uint64_t num_terms;
  };
  // The index kind follows from the counts per doc: one value in each doc gives Full, at most one
  // gives Optional, and a doc with several gives Multivalued. "Red red FISH" becomes {2, 2, 1}:
  // repeats and token order are kept.
  const Expected expected[] = {
      {"id", ColumnType::U64, ColumnIndexKind::Full, {{7}, {9}, {1ULL << 40}}, 0},
      {"delta", ColumnType::I64, ColumnIndexKind::Optional, {{code(std::int64_t{-5})}, {}, {code(std::int64_t{3})}}, 0},
      {"weights", ColumnType::F64, ColumnIndexKind::Multivalued, {{code(1.5), code(-2.0)}, {}, {code(0.25)}}, 0},
      {"flag", ColumnType::Bool, ColumnIndexKind::Full, {{1}, {0}, {1}}, 0},
      {"when", ColumnType::DateTime, ColumnIndexKind::Full,
       {{code(DateTime{-1000})}, {code(DateTime{2000})}, {code(DateTime{0})}}, 0},
      // Ordinals into the sorted distinct values: 01 < FF 00; "Alpha" < "Beta"; blue < fish < red.
      {"blob", ColumnType::Bytes, ColumnIndexKind::Optional, {{1}, {}, {0}}, 2},
      {"label", ColumnType::Str, ColumnIndexKind::Full, {{1}, {0}, {1}}, 2},
      {"words", ColumnType::Str, ColumnIndexKind::Multivalued, {{2, 2, 1}, {}, {0}}, 3},
  };
  for (const Expected& e : expected) {
    auto column = read_column(*fast, e.name);
    ASSERT_TRUE(column) << e.name;
    EXPECT_EQ(column->type, e.type) << e.name;
    EXPECT_EQ(column->index_kind, e.index_kind) << e.name;
    EXPECT_EQ(column->per_doc, e.per_doc) << e.name;
    EXPECT_EQ(column->num_terms, e.num_terms) << e.name;
  }
  // A field without values gets no column at all, rather than an empty one.
  EXPECT_TRUE(list_columns(*fast->columnar, "unused")->empty());
}

}  // namespace
}  // namespace orvalin::kit::testing
