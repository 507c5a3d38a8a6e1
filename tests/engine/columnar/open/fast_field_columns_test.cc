// Fast-field columns found by field name or JSON path in a columnar file written by the kit:
// the fact id road, lookups that answer none, the range queries' opener of stored codes, and
// errors leaving as EngineError.
#include "engine/columnar/open/fast_field_columns.h"

#include <gtest/gtest.h>

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "engine/columnar/open/open_dynamic_column.h"
#include "tests/engine/columnar/open/fast_field_test_support.h"

namespace orvalin {
namespace {

using columnar::u128;
using columnar::value_to_u64;
using testing::ByteVector;
using testing::DocValues;
using Kind = DynamicColumnKind;
using Codes = DocValues<std::uint64_t>;

// The code of zero for the signed types, and so of the date-time epoch.
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// The fields differ in what decides a lookup: "a.b" has a dot in its own name, "dotted" expands
// dots in its paths, and "slow" lacks the fast option. "broken" and "listed_badly" are valid
// fields whose stored columns are not.
constexpr std::string_view kSchema = R"([
  {"name": "fact_id", "type": "u64", "options": {"indexed": false, "stored": false, "fast": true}},
  {"name": "mixed", "type": "i64", "options": {"indexed": false, "stored": false, "fast": true}},
  {"name": "when", "type": "date", "options": {"indexed": false, "fieldnorms": false, "stored": false, "fast": true}},
  {"name": "title", "type": "text", "options": {"fast": true}},
  {"name": "addr", "type": "ip_addr",
   "options": {"fast": true, "stored": false, "indexed": false, "fieldnorms": false}},
  {"name": "attrs", "type": "json_object", "options": {"stored": false, "fast": true}},
  {"name": "dotted", "type": "json_object", "options": {"stored": false, "fast": true, "expand_dots_enabled": true}},
  {"name": "a.b", "type": "json_object", "options": {"stored": false, "fast": true}},
  {"name": "slow", "type": "u64", "options": {"indexed": true, "stored": false}},
  {"name": "broken", "type": "u64", "options": {"indexed": false, "stored": false, "fast": true}},
  {"name": "listed_badly", "type": "u64", "options": {"indexed": false, "stored": false, "fast": true}}
])";

// One value per doc. The multiplier is odd, so the products stay distinct modulo 2^40 and a read
// from a wrong row cannot match by chance. Doc 1 gets 2654435761, and doc 517 wraps once to
// 272831660661.
Codes fact_ids() {
  Codes docs;
  for (std::uint64_t d = 0; d < 1000; ++d) docs.push_back({(d * 2654435761u) % (std::uint64_t{1} << 40)});
  return docs;
}

// The docs must already hold codes; the type is only recorded beside them and converts nothing.
kit::ColumnInput code_column(std::string name, ColumnType type, const Codes& docs) {
  return {std::move(name), static_cast<std::uint8_t>(type), kit::write_code_column(docs, 2)};
}

// The values are small and differ between columns, so the value read back tells which column a
// lookup chose.
kit::ColumnarFileInput sample_file() {
  kit::ColumnarFileInput input;
  input.num_rows = 1000;
  // Byte 1 separates a field name from the segments of its JSON path. The literals are split after
  // \x01 because a hex escape takes all hex digits that follow: "\x01c" would be the single byte
  // 0x1C. "broken" has a values part that is just the codec byte 3, which no codec uses, and
  // "listed_badly" has a type code that names no column type.
  input.columns = {
      code_column("fact_id", ColumnType::U64, fact_ids()),
      code_column("mixed", ColumnType::I64, {{value_to_u64(std::int64_t{-3})}}),
      code_column("mixed", ColumnType::U64, {{21}}),
      code_column("when", ColumnType::DateTime, {{value_to_u64(DateTime{0})}, {value_to_u64(DateTime{-1})}}),
      {"title", static_cast<std::uint8_t>(ColumnType::Str), testing::text_column({{"zeta"}, {"alpha", "beta"}}, 2)},
      {"addr", static_cast<std::uint8_t>(ColumnType::IpAddr), kit::write_ip_column({{10}, {12}, {11}}, 2)},
      // The JSON paths' columns, each holding its own marker.
      code_column("attrs\x01" "color", ColumnType::U64, {{11}}),
      code_column("attrs\x01" "size.max", ColumnType::U64, {{12}}),
      code_column("dotted\x01" "size\x01" "max", ColumnType::U64, {{13}}),
      code_column("a.b\x01" "c", ColumnType::U64, {{14}}),
      code_column("slow", ColumnType::U64, {{15}}),
      {"broken", static_cast<std::uint8_t>(ColumnType::U64),
       kit::write_u64_column(kit::write_full_column_index(), {3})},
      {"listed_badly", 8, {}},
  };
  return input;
}

// Writes and opens a new file on each call, so the tests share no state.
FastFieldReaders sample_readers() { return testing::open_file(sample_file(), testing::schema_of(kSchema)); }

// The stored codes of a handle's column, whatever its numeric type.
Codes codes_of(const ColumnHandle& handle) {
  // Reads the handle's bytes itself and opens them as u64 whatever column_type says, so the typed
  // conversion is bypassed and stored codes can be compared.
  auto bytes = handle.file_slice.read_bytes();
  EXPECT_TRUE(bytes);
  // EXPECT_TRUE does not stop the function, so this return keeps the failed result from being
  // dereferenced.
  if (!bytes) return {};
  auto column = open_u64_column(std::move(*bytes), handle.format_version);
  EXPECT_TRUE(column) << column.error().message();
  return column ? testing::doc_values(*column) : Codes{};
}

TEST(FastFieldColumns, TheFactIdOfEveryHitIsReadFromItsDoc) {
  const FastFieldReaders readers = sample_readers();
  auto handle = find_fast_field_columns(readers, "fact_id", ColumnType::U64);
  ASSERT_TRUE(handle) << handle.error().message();
  // The outer result tells whether the lookup failed and the inner optional whether it found a
  // column, so both must hold before the handle is used.
  ASSERT_TRUE(*handle);
  auto column = open_dynamic_column(**handle);
  ASSERT_TRUE(column) << column.error().message();
  // Null unless the column was opened as this kind, hence the check before use.
  const Column<std::uint64_t>* facts = column->get_if<Kind::U64>();
  ASSERT_NE(facts, nullptr);
  const Codes expected = fact_ids();
  // The first two docs, one whose id wrapped around 2^40, and the last one.
  for (const std::uint32_t doc : {0u, 1u, 517u, 999u}) {
    // Values are stored by row, not by doc, so the index first maps the doc to its half-open row
    // range; get_val(doc) would be right only where the two coincide.
    const auto rows = facts->index.value_row_range_of_doc(doc);
    // A doc without a value has an empty range, and its start would then be the row of some other
    // doc or past the end.
    ASSERT_LT(rows.start, rows.end) << doc;
    EXPECT_EQ(facts->values->get_val(rows.start), expected[doc][0]) << doc;
  }

  // A segment whose schema has no fact_id field yields no column, and so no hit.
  const SchemaHandle no_fact_id =
      testing::schema_of(R"([{"name": "other", "type": "u64", "options": {"indexed": true, "stored": false}}])");
  // The same file, which still stores a fact_id column: the answer depends on the schema, not on
  // what the file happens to hold.
  const FastFieldReaders without = testing::open_file(sample_file(), no_fact_id);
  auto none = find_fast_field_columns(without, "fact_id", ColumnType::U64);
  ASSERT_TRUE(none) << none.error().message();
  // An absent field is an empty answer, not an error.
  EXPECT_FALSE(*none);
}

TEST(FastFieldColumns, FindsTheColumnOfAPathAndTypeOrNone) {
  const FastFieldReaders readers = sample_readers();
  struct Case {
    const char* path;
    ColumnType type;
    // Nullopt means that no column is found; otherwise these are the codes that identify the
    // expected one.
    std::optional<Codes> codes;
  };
  // A lookup tries the whole path as a field name and can also cut it at an unescaped dot. For
  // "a.b.c" the field is "a.b" and the path "c", which leads to the column holding 14. An escaped
  // dot is part of a name: "size\.max" is one segment under attrs (12), but two under dotted (13).
  const Case cases[] = {
      {"fact_id", ColumnType::I64, std::nullopt},  // no column of that type
      {"mixed", ColumnType::U64, Codes{{21}}},
      {"mixed", ColumnType::I64, Codes{{value_to_u64(std::int64_t{-3})}}},
      {"attrs.color", ColumnType::U64, Codes{{11}}},
      {"attrs.size\\.max", ColumnType::U64, Codes{{12}}},      // an escaped dot stays in its segment
      {"dotted.size\\.max", ColumnType::U64, Codes{{13}}},     // unless the field expands dots
      {"a.b.c", ColumnType::U64, Codes{{14}}},                 // the field named a.b, path c
      {"a\\.b.c", ColumnType::U64, Codes{{14}}},               // the same with its dot escaped
      {"a\\.b", ColumnType::U64, std::nullopt},                // no field, no dot to cut at
      {"a.b", ColumnType::U64, std::nullopt},                  // the field, but no column
      {"attrs.shape", ColumnType::U64, std::nullopt},          // a path with no column
      {"fact_id.low", ColumnType::U64, std::nullopt},          // a path inside a u64 field
      {"nothing", ColumnType::U64, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto found = find_fast_field_columns(readers, c.path, c.type);
    ASSERT_TRUE(found) << found.error().message();
    // Has to be an ASSERT, because the lines below dereference both optionals.
    ASSERT_EQ(found->has_value(), c.codes.has_value());
    if (!*found) continue;
    EXPECT_EQ((*found)->column_type, c.type);
    // The type alone would not tell the JSON columns apart, as they are all U64; their codes do.
    EXPECT_EQ(codes_of(**found), *c.codes);
  }
}

TEST(FastFieldColumns, OpensTheFirstAcceptableColumnAsCodes) {
  const FastFieldReaders readers = sample_readers();
  using Types = std::vector<ColumnType>;
  struct Case {
    const char* path;
    // Nullopt accepts any type, while an empty list accepts none, as the cases for "mixed" show.
    std::optional<Types> allowed;
    std::optional<ColumnType> type;
    Codes codes;
  };
  // As a code this is 2^63 - 3, since the opener does not turn codes back into signed values.
  const Codes minus_three = {{value_to_u64(std::int64_t{-3})}};
  // For text the code is the term's place in sorted order, so the doc with "zeta" reads 2 although
  // it was written first. For addr the code of an address in [10, 12] is the address minus 9: 12
  // becomes 3.
  const Case cases[] = {
      // Directory order decides, not the order of the list: I64 (code 0) before U64 (code 1).
      {"mixed", Types{ColumnType::U64, ColumnType::I64}, ColumnType::I64, minus_three},
      {"mixed", Types{ColumnType::I64, ColumnType::U64}, ColumnType::I64, minus_three},
      {"mixed", std::nullopt, ColumnType::I64, minus_three},
      {"mixed", Types{ColumnType::U64}, ColumnType::U64, {{21}}},
      {"mixed", Types{ColumnType::Str}, std::nullopt, {}},
      {"mixed", Types{}, std::nullopt, {}},
      // Stored codes, not values: the epoch is 2^63.
      {"when", std::nullopt, ColumnType::DateTime, {{kTopBit}, {kTopBit - 1}}},
      // Term ordinals of alpha, beta, zeta.
      {"title", Types{ColumnType::Str}, ColumnType::Str, {{2}, {0, 1}}},
      // Compact codes of 10, 12, 11 in the one range [10, 12].
      {"addr", std::nullopt, ColumnType::IpAddr, {{1}, {3}, {2}}},
      {"nothing", std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The span only points into the vector held by the case, which outlives the call. The outer
    // optional is kept apart from an empty span, because the two mean different things.
    const auto allowed = c.allowed ? std::optional<std::span<const ColumnType>>(*c.allowed) : std::nullopt;
    auto opened = open_fast_field_column(readers, c.path, allowed);
    ASSERT_TRUE(opened) << opened.error().message();
    ASSERT_EQ(opened->has_value(), c.type.has_value());
    // Nothing more to compare when no acceptable column was expected and none was found.
    if (!*opened) continue;
    EXPECT_EQ((*opened)->column_type, *c.type);
    EXPECT_EQ(testing::doc_values((*opened)->column), c.codes);
  }
}

TEST(FastFieldColumns, TypedOpenersGiveTheirColumnOrNone) {
  const FastFieldReaders readers = sample_readers();
  auto title = open_str_fast_field_column(readers, "title");
  // Both the result and the optional inside it are needed before the members can be read.
  ASSERT_TRUE(title && *title);
  EXPECT_EQ((*title)->num_terms(), 3u);
  // The text column stores term ordinals, not strings, so its docs read the same as through the
  // opener of codes.
  EXPECT_EQ(testing::doc_values((*title)->term_ord_column), (Codes{{2}, {0, 1}}));

  auto addr = open_ip_fast_field_column(readers, "addr");
  ASSERT_TRUE(addr && *addr);
  const auto address = [](u128 value) { return columnar::ipv6_from_u128(value); };
  // Unlike the opener of codes, this one returns the real addresses 10, 12 and 11, not their
  // compact codes 1, 3 and 2.
  EXPECT_EQ(testing::doc_values(**addr), (DocValues<columnar::Ipv6Addr>{{address(10)}, {address(12)}, {address(11)}}));

  // Three ways to have no such column: a field of another type, no field at all, and a JSON path
  // that holds only a u64 column. None of them is an error.
  for (const char* path : {"fact_id", "nothing", "attrs.color"}) {
    auto no_text = open_str_fast_field_column(readers, path);
    auto no_addr = open_ip_fast_field_column(readers, path);
    ASSERT_TRUE(no_text && no_addr) << path;
    EXPECT_FALSE(*no_text) << path;
    EXPECT_FALSE(*no_addr) << path;
  }
}

// A file whose column data cannot be read; its footer and directory can.
class UnreadableColumnData final : public FileHandle {
 public:
  // data_end is the offset of the first byte that can still be read.
  UnreadableColumnData(OwnedBytes bytes, std::size_t data_end) : bytes_(std::move(bytes)), data_end_(data_end) {}

  std::size_t len() const override { return bytes_.len(); }
  std::string fmt() const override { return "UnreadableColumnData"; }
  // Decided by the start of the read alone, so a read that begins in the column data fails even
  // when it extends past data_end_.
  IoResult<OwnedBytes> read_bytes(std::size_t from, std::size_t to) const override {
    if (from < data_end_) return io_failure(IoError::with_message(IoErrorKind::Other, "the disk went away"));
    return bytes_.read_bytes(from, to);
  }
  DeferredRead read_bytes_async(std::size_t from, std::size_t to) const override {
    // Captures this by pointer, so the handle must stay alive until the deferred read has run.
    return DeferredRead([this, from, to] { return read_bytes(from, to); });
  }

 private:
  OwnedBytes bytes_;
  std::size_t data_end_;
};

TEST(FastFieldColumns, FailuresLeaveAsEngineErrors) {
  const FastFieldReaders readers = sample_readers();
  // Names the field and not the operation, so the four calls below can expect the same text.
  const std::string not_fast = "An invalid argument was passed: 'Field \"slow\" is not configured as fast field'";
  // Generic because each opener returns a different result type. A failed ASSERT leaves only this
  // lambda, so the remaining checks of the test still run.
  const auto expect_error = [](const auto& result, EngineError::Kind kind, const std::string& message) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), kind);
    EXPECT_EQ(result.error().message(), message);
  };
  // A field that is not fast, for every operation, although a column is stored under its name.
  expect_error(find_fast_field_columns(readers, "slow", ColumnType::U64), EngineError::Kind::InvalidArgument, not_fast);
  // The schema is consulted first: the stored "slow" column holds 15 and could be opened, yet the
  // field's options refuse it.
  expect_error(open_str_fast_field_column(readers, "slow"), EngineError::Kind::InvalidArgument, not_fast);
  expect_error(open_ip_fast_field_column(readers, "slow"), EngineError::Kind::InvalidArgument, not_fast);
  expect_error(open_fast_field_column(readers, "slow", std::nullopt), EngineError::Kind::InvalidArgument, not_fast);

  // I/O errors of listing and of opening.
  expect_error(find_fast_field_columns(readers, "listed_badly", ColumnType::U64), EngineError::Kind::IoError,
               "An IO error occurred: 'Unknown column code `8`'");
  // The directory entry of "broken" is sound, so the lookup succeeds and the error arises only
  // when the values part is opened.
  expect_error(open_fast_field_column(readers, "broken", std::nullopt), EngineError::Kind::IoError,
               "An IO error occurred: 'Failed to read codec type'");

  // Listing reads no column byte; opening does.
  const kit::WrittenColumnarFile written = testing::write_file(sample_file());
  // Everything before the directory counts as column data and fails to read, while the directory
  // and footer behind it stay readable. Opening the file must therefore succeed.
  const FastFieldReaders unreadable = testing::open_file(
      FileSlice(std::make_shared<const UnreadableColumnData>(OwnedBytes::from_vector(written.bytes),
                                                             written.directory_offset)),
      testing::schema_of(kSchema));
  // Answered from the directory alone, so the unreadable data goes unnoticed until a column is
  // opened.
  auto handle = find_fast_field_columns(unreadable, "fact_id", ColumnType::U64);
  ASSERT_TRUE(handle && *handle);
  expect_error(open_fast_field_column(unreadable, "fact_id", std::nullopt), EngineError::Kind::IoError,
               "An IO error occurred: 'the disk went away'");
  // The text opener is checked too, since it must pass on the read error instead of answering that
  // there is no text column.
  expect_error(open_str_fast_field_column(unreadable, "title"), EngineError::Kind::IoError,
               "An IO error occurred: 'the disk went away'");
}

}  // namespace
}  // namespace orvalin
