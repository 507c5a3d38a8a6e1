// Opening columnar files written by the kit and listing their columns by name, over every
// directory index form; the footer and directory refusals with their messages.
#include <gtest/gtest.h>

#include "base/bytes/byte_reader.h"
#include "engine/columnar/reader/le_cursor.h"
#include "engine/sstable/block_reader.h"
#include "tests/engine/columnar/reader/columnar_test_support.h"

namespace orvalin {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::describe;
using Names = std::vector<std::string>;

// The raw codes that the kit writes into the directory keys. Columns of one name are listed by
// ascending code, so U64 (1) comes before Str (4) and DateTime (7).
constexpr std::uint8_t kI64 = 0, kU64 = 1, kF64 = 2, kStr = 4, kBool = 5, kIp = 6, kDate = 7;

// Given out of key order on purpose: the file stores them by key.
std::vector<kit::ColumnInput> sample_columns() {
  // The names are chosen to be confusable: "a" has three types and is a prefix of "ab", one name
  // contains the byte 0x01, and one is empty.
  std::vector<kit::ColumnInput> columns = {
      {"a", kStr, bytes_of("a-str")},      {"ab", kI64, bytes_of("ab-i64")},
      {"a", kU64, bytes_of("a-u64")},      {"fact_id", kU64, bytes_of("facts")},
      {"b", kIp, bytes_of("b-ip")},        {"b", kBool, bytes_of("b-bool")},
      {"attrs\x01k", kF64, bytes_of("k")}, {"", kDate, bytes_of("nameless")},
      {"a", kDate, bytes_of("")},  // an empty column
  };
  // Enough further names that small blocks put the interesting keys in different blocks.
  for (char c = 'c'; c <= 'x'; ++c) columns.push_back({std::string(3, c), kU64, bytes_of(std::string(1, c))});
  // Nine chosen columns plus the 22 names from "ccc" to "xxx" make 31 directory keys.
  return columns;
}

// Three index forms, with and without zstd, at two block sizes: twelve directories that must all
// give the same listings.
std::vector<kit::SSTableWriterOptions> directory_forms() {
  std::vector<kit::SSTableWriterOptions> forms;
  for (const auto index : {kit::SSTableIndexForm::SingleBlock, kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    for (const bool zstd : {false, true}) {
      for (const std::size_t block_size : {std::size_t{8}, std::size_t{4096}}) {
        kit::SSTableWriterOptions options;
        options.index = index;
        options.zstd_blocks = zstd;
        options.block_size = block_size;
        // Separator index keys are paired with the 8-byte blocks only; the 4096-byte forms leave
        // them off.
        options.separator_index_keys = block_size == 8;
        forms.push_back(options);
      }
    }
  }
  return forms;
}

TEST(ColumnarReader, ListsEveryColumnOfANameInTypeOrder) {
  // Each list stands in type code order, not in the order of sample_columns, which gives Str
  // before U64 for "a".
  const std::vector<std::pair<std::string, Names>> expected = {
      {"a", {"U64:a-u64", "Str:a-str", "DateTime:"}},
      {"ab", {"I64:ab-i64"}},
      {"b", {"Bool:b-bool", "IpAddr:b-ip"}},
      {"fact_id", {"U64:facts"}},
      {"attrs\x01k", {"F64:k"}},
      {"", {"DateTime:nameless"}},
      {"ccc", {"U64:c"}},
      {"xxx", {"U64:x"}},
      // Missing names: between keys, prefixes and extensions of names, before and after all.
      {"aa", {}},
      {"abc", {}},
      {"attrs", {}},
      {"fact", {}},
      {"\x01", {}},
      {"zzz", {}},
      {"y", {}},
  };
  // The file is rebuilt for each form from the same columns, so a difference in the listings can
  // come only from the directory.
  for (const auto& options : directory_forms()) {
    kit::ColumnarFileInput input;
    input.columns = sample_columns();
    input.num_rows = 17;
    input.directory = options;
    const Bytes file = testing::write_or_fail(input);
    const auto opened = testing::open_bytes(file);
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    const ColumnarReader& reader = *opened->columnar;
    EXPECT_EQ(reader.num_rows(), 17u);
    EXPECT_EQ(reader.format_version(), 2u);
    // The directory has one key per name and type, not per name, so the three columns called "a"
    // count three times.
    EXPECT_EQ(reader.column_directory().num_terms(), input.columns.size());
    for (const auto& [name, columns] : expected) {
      EXPECT_EQ(describe(list_columns(reader, name)), columns)
          << "name '" << name << "', index form " << static_cast<int>(options.index) << ", zstd " << options.zstd_blocks
          << ", block size " << options.block_size;
    }
  }
}

// Checks ownership from both sides: a handle keeps the file's bytes alive after the reader is
// gone, and nothing else holds them once the handle is dropped.
TEST(ColumnarReader, HandlesShareTheFileAndCarryItsVersion) {
  for (const std::uint32_t version : {1u, 2u}) {
    kit::ColumnarFileInput input;
    input.columns = {{"x", kU64, bytes_of("0123")}};
    input.format_version = version;
    auto owned = OwnedBytes::from_vector(testing::write_or_fail(input));
    // A weak pointer watches the bytes without keeping them alive. It has to be taken before owned
    // is moved into the slice below.
    std::weak_ptr<const BytesOwner> owner = owned.owner();
    std::vector<ColumnHandle> handles;
    {
      auto opened = open_columnar_reader(FileSlice(std::move(owned)), nullptr);
      ASSERT_TRUE(opened.has_value()) << opened.error().message();
      auto listed = list_columns(*opened->columnar, "x");
      ASSERT_TRUE(listed.has_value());
      // Moved out of the block, so the handles survive while the reader and the listing result are
      // destroyed at its end.
      handles = std::move(*listed);
    }
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0].format_version, version);
    // The reader is gone; the handle alone keeps the file's bytes.
    EXPECT_FALSE(owner.expired());
    // The only column starts at the front of the file, and its slice covers just its four bytes,
    // not the directory or the footer behind them.
    EXPECT_EQ(handles[0].file_slice.start(), 0u);
    EXPECT_EQ(handles[0].file_slice.len(), 4u);
    handles.clear();
    EXPECT_TRUE(owner.expired());
  }
}

// The other tests here open without a schema; this one checks that a given schema comes back
// beside the reader.
TEST(ColumnarReader, SchemaIsHandedThrough) {
  kit::ColumnarFileInput input;
  input.columns = {{"x", kU64, bytes_of("1")}};
  SchemaBuilder builder;
  const SchemaHandle schema = builder.build();
  const auto opened = open_columnar_reader(FileSlice(OwnedBytes::from_vector(testing::write_or_fail(input))), schema);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->schema, schema);
}

// Patches a little-endian number into a copy of the bytes.
Bytes patched(Bytes bytes, std::size_t at, std::uint64_t value, int width) {
  // The lowest byte goes first: the value 3 with width 4 writes 3, 0, 0, 0. The place is not
  // checked, so at + width must not pass the end. The bytes were taken by value, which leaves the
  // caller's file intact for the next case.
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

TEST(ColumnarReader, FooterAndDirectoryRefusals) {
  kit::ColumnarFileInput input;
  input.columns = {{"x", kU64, bytes_of("1")}};
  const auto written = kit::write_columnar_file(input);
  ASSERT_TRUE(written.has_value());
  const Bytes& file = written->bytes;
  // The cases count back from the end of the file. The footer is 20 bytes: the directory length at
  // n - 20, the format version at n - 8 and the magic number at n - 4.
  const std::size_t n = file.size();
  // The directory is an sstable, whose own version is its last four bytes. It is separate from the
  // file's format version in the footer.
  const std::size_t directory_version_at = written->directory_offset + written->directory_length - 4;

  struct Case {
    const char* label;
    Bytes bytes;
    IoErrorKind kind;
    std::string message;
  };
  // The body before the footer has n - 20 bytes, so n - 19 is the smallest directory length that
  // cannot fit. A length of 2^64 - 1 checks that the comparison does not wrap around. Damage
  // inside the sstable is reported as Other, damage to the footer as InvalidData.
  const std::vector<Case> cases = {
      {"version 3", patched(file, n - 8, 3, 4), IoErrorKind::InvalidData, "Invalid data"},
      {"version 0", patched(file, n - 8, 0, 4), IoErrorKind::InvalidData, "Invalid data"},
      {"wrong magic", patched(file, n - 4, 0x42777103, 4), IoErrorKind::InvalidData, "Invalid data"},
      {"sstable version 1", patched(file, directory_version_at, 1, 4), IoErrorKind::Other,
       "Unsupported sstable version, expected one of [2, 3], found 1"},
      {"sstable version 4", patched(file, directory_version_at, 4, 4), IoErrorKind::Other,
       "Unsupported sstable version, expected one of [2, 3], found 4"},
      {"directory longer than the body", patched(file, n - 20, n - 19, 8), IoErrorKind::InvalidData,
       "Column directory of " + std::to_string(n - 19) + " bytes does not fit in the " + std::to_string(n - 20) +
           " bytes before the footer"},
      {"directory length near 2^64", patched(file, n - 20, ~std::uint64_t{0}, 8), IoErrorKind::InvalidData,
       "Column directory of 18446744073709551615 bytes does not fit in the " + std::to_string(n - 20) +
           " bytes before the footer"},
      {"shorter than the footer", Bytes(file.end() - 19, file.end()), IoErrorKind::InvalidData,
       "Columnar file of 19 bytes is shorter than its 20-byte footer"},
  };
  for (const auto& c : cases) {
    const auto opened = testing::open_bytes(c.bytes);
    ASSERT_FALSE(opened.has_value()) << c.label;
    EXPECT_EQ(opened.error().kind(), c.kind) << c.label;
    EXPECT_EQ(opened.error().message(), c.message) << c.label;
  }
  // The same patch with version 1 opens, so versions 0 and 3 above were refused for their value
  // and not because the file had been altered.
  EXPECT_TRUE(testing::open_bytes(patched(file, n - 8, 1, 4)).has_value());
}

// Type codes are decoded when a name is listed, not on opening. One unknown code fails the whole
// listing of its name, even though "bad" also has a valid U64 column, while other names still
// list.
TEST(ColumnarReader, UnknownTypeCodeFailsOnlyItsName) {
  kit::ColumnarFileInput input;
  input.columns = {{"bad", 8, bytes_of("?")},
                   {"bad", kU64, bytes_of("1")},
                   {"good", kU64, bytes_of("2")},
                   {"worse", 0xFF, bytes_of("?")}};
  const auto opened = testing::open_bytes(testing::write_or_fail(input));
  ASSERT_TRUE(opened.has_value());
  const auto bad = list_columns(*opened->columnar, "bad");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), IoErrorKind::InvalidData);
  EXPECT_EQ(bad.error().message(), "Unknown column code `8`");
  EXPECT_EQ(describe(list_columns(*opened->columnar, "worse")), Names{"error: Unknown column code `255`"});
  EXPECT_EQ(describe(list_columns(*opened->columnar, "good")), Names{"U64:2"});
}

// A column directory that holds the given keys and ranges, inside a columnar file whose column
// data is `data_length` bytes.
Bytes file_with_directory(const std::vector<kit::Key>& keys, const std::vector<ByteRange>& ranges,
                          std::size_t data_length) {
  // The directory is written directly from keys and ranges, so a test can state a range that does
  // not match the column data.
  kit::SSTableInput directory;
  directory.keys = keys;
  directory.values = ranges;
  directory.options.index = kit::SSTableIndexForm::SingleBlock;
  const auto sstable = kit::write_sstable(directory);
  EXPECT_TRUE(sstable.has_value());
  Bytes file(data_length, 0xAB);
  file.insert(file.end(), sstable->bytes.begin(), sstable->bytes.end());
  // The footer is laid down by hand: eight bytes of directory length, then three four-byte words
  // ending with format version 2 and the magic number, all little-endian.
  for (int i = 0; i < 8; ++i) file.push_back(static_cast<std::uint8_t>(sstable->bytes.size() >> (8 * i)));
  for (const std::uint32_t word : {0u, 2u, 0x42777102u}) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  return file;
}

TEST(ColumnarReader, ColumnRangeMustLieInTheColumnData) {
  const auto key = kit::column_key("x", kU64);
  // With 10 bytes of column data the range [2, 10) ends exactly at the limit and is accepted.
  const auto inside = testing::open_bytes(file_with_directory({key}, {{2, 10}}, 10));
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(describe(list_columns(*inside->columnar, "x")).size(), 1u);

  // One byte further, [2, 11) is refused. Byte 10 does exist in the file, but it belongs to the
  // directory, so the limit must be the column data and not the file's length. The file still
  // opens; the error comes with the listing.
  const auto outside = testing::open_bytes(file_with_directory({key}, {{2, 11}}, 10));
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ(describe(list_columns(*outside->columnar, "x")),
            Names{"error: Column byte range [2, 11) lies outside the 10 bytes of column data"});
}

TEST(ColumnarReader, OversizedDirectoryBlockIsRefusedNotAllocated) {
  // One zstd block whose frame states a payload above the block reader's limit.
  kit::SSTableWriterOptions options;
  options.zstd_blocks = true;
  // A run of equal bytes compresses to a small frame, so the directory stays short although its
  // block unpacks to one byte more than the limit.
  const auto block = kit::frame_block(Bytes(kMaxBlockPayload + 1, 0), options);
  ASSERT_TRUE(block.has_value());
  Bytes directory = *block;
  for (int i = 0; i < 8; ++i) directory.push_back(0);  // version 3 with no FST: one block
  kit::append_sstable_footer(directory, block->size(), 1, 3);
  // There is no column data, so the directory starts at byte 0 and only the footer follows it.
  Bytes file = directory;
  for (int i = 0; i < 8; ++i) file.push_back(static_cast<std::uint8_t>(directory.size() >> (8 * i)));
  for (const std::uint32_t word : {0u, 2u, 0x42777102u}) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  const auto opened = testing::open_bytes(file);
  // Opening succeeds because the block is not unpacked yet; the listing below is the first to need
  // it.
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  EXPECT_EQ(describe(list_columns(*opened->columnar, "x")), Names{"error: Destination buffer is too small"});
}

TEST(ColumnarReader, ReadU64LeOnAShortCursor) {
  const Bytes five = {1, 2, 3, 4, 5};
  tolvaran::Bytes cursor(five);
  const auto value = read_u64_le(cursor);
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(value.error().kind(), IoErrorKind::UnexpectedEof);
  EXPECT_EQ(value.error().message(), "failed to fill whole buffer");
  // A failed read still uses up the bytes that were there: all five are gone, not left for another
  // try.
  EXPECT_TRUE(cursor.empty());

  const Bytes nine = {1, 0, 0, 0, 0, 0, 0, 0, 9};
  cursor = tolvaran::Bytes(nine);
  // Eight bytes are read and the ninth stays in the cursor. An error would turn into 0 and fail
  // the comparison with 1.
  EXPECT_EQ(read_u64_le(cursor).value_or(0), 1u);
  EXPECT_EQ(cursor.size(), 1u);
}

}  // namespace
}  // namespace orvalin
