// Bytes and string columns written by the kit: a sorted dictionary and an ordinal column, opened
// together; a damaged dictionary is reported before the ordinal column is looked at.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/columnar/column/bytes_column.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"
#include "tools/engine_kit/sstable/sstable_writer.h"

namespace orvalin {
namespace {

using kit::ByteVector;

// Takes the characters as bytes, without a terminator; an empty text gives an empty key.
ByteVector key_of(std::string_view text) { return ByteVector(text.begin(), text.end()); }

// Writes the words as keys in the order given, which must be sorted; a word's position in the list
// is its ordinal. A failed write is recorded as a test failure and gives empty bytes, so the
// caller goes on to fail at opening.
ByteVector dictionary_of(const std::vector<std::string_view>& words, kit::SSTableIndexForm form) {
  kit::SSTableInput input;
  for (const auto word : words) input.keys.push_back(key_of(word));
  input.options.index = form;
  input.options.block_size = 8;  // several blocks
  auto written = kit::write_sstable(input);
  if (!written) ADD_FAILURE() << written.error();
  return written ? written->bytes : ByteVector{};
}

// Doc 0: apple, band; doc 1: none; doc 2: bandana; doc 3: apple, apply, banana.
const std::vector<std::string_view> kWords = {"apple", "apply", "banana", "band", "bandana"};
// Values per doc. They add up to 6, the number of ordinals below.
const std::vector<std::uint32_t> kCounts = {2, 0, 1, 3};
// Positions in kWords, doc after doc: 0 and 3 for doc 0, 4 for doc 2, then 0, 1 and 2 for doc 3.
const std::vector<std::uint64_t> kOrdinals = {0, 3, 4, 0, 1, 2};

// The index layout depends on the format version, so the column has to be opened with the version
// given here.
ByteVector ordinal_column(std::uint32_t format_version) {
  return kit::write_u64_column(kit::write_multivalued_column_index(kCounts, format_version),
                               kit::write_bit_packed_values(kOrdinals));
}

TEST(BytesColumn, OpensTheDictionaryAndTheOrdinalsWritten) {
  // The form of the dictionary's index and the format version of the ordinal column are
  // independent, so all six pairs are tried.
  for (const auto form : {kit::SSTableIndexForm::SingleBlock, kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    for (const std::uint32_t version : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(form)) + " version " + std::to_string(version));
      const auto bytes = kit::write_bytes_column(dictionary_of(kWords, form), ordinal_column(version));
      auto column = open_bytes_column(OwnedBytes::from_vector(bytes), version);
      ASSERT_TRUE(column) << column.error().message();
      EXPECT_EQ(column->num_terms(), kWords.size());
      for (std::uint64_t ordinal = 0; ordinal < kWords.size(); ++ordinal) {
        const auto found = find_sstable_term_ord(*column->dictionary, key_of(kWords[ordinal]));
        ASSERT_TRUE(found) << found.error().message();
        EXPECT_EQ(*found, (SSTableTermOrd{SSTableTermOrd::Kind::Exact, ordinal}));
      }
      const auto& ordinals = column->term_ord_column;
      ASSERT_EQ(ordinals.num_docs(), kCounts.size());
      // Docs 0 to 2 hold 2, 0 and 1 values, so doc 3 owns rows 3 to 5. Its ordinals are 0, 1 and
      // 2, which is why each value is compared with the loop counter.
      const auto rows = ordinals.index.value_row_range_of_doc(3);
      ASSERT_EQ(rows.end - rows.start, 3u);
      for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ordinals.values->get_val(rows.start + i), i);
      // For a doc without values only the emptiness of the range is checked, not where it lies.
      EXPECT_EQ(ordinals.index.value_row_range_of_doc(1).start, ordinals.index.value_row_range_of_doc(1).end);
    }
  }
}

TEST(BytesColumn, EmptyDictionaryAnswersNextZero) {
  // No keys, no blocks, a version-3 index without an FST.
  ByteVector dictionary;
  for (int i = 0; i < 8; ++i) dictionary.push_back(0);  // FST length 0
  // The last argument is the version, which has to agree with the index bytes written just above.
  kit::append_sstable_footer(dictionary, 0, 0, 3);
  // The ordinal column is empty in the same way: three docs, none with a value, so no row refers
  // to a term that is not there.
  const auto bytes = kit::write_bytes_column(
      dictionary, kit::write_u64_column(kit::write_optional_column_index(3, {}), kit::write_bit_packed_values({})));
  auto column = open_bytes_column(OwnedBytes::from_vector(bytes), 2);
  ASSERT_TRUE(column) << column.error().message();
  EXPECT_EQ(column->num_terms(), 0u);
  // With no terms, every key, the empty one included, would be inserted at ordinal 0, so the
  // answer is Next and not an error.
  for (const std::string_view key : {"", "a", "zzz"}) {
    const auto found = find_sstable_term_ord(*column->dictionary, key_of(key));
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(*found, (SSTableTermOrd{SSTableTermOrd::Kind::Next, 0}));
  }
}

TEST(BytesColumn, OpeningRefusesDamagedColumns) {
  struct Refusal {
    const char* name;
    ByteVector bytes;
    IoErrorKind kind;
    std::string message;
  };
  // Overwrites the version in the dictionary's last four bytes, lowest byte first: version 4
  // becomes 4, 0, 0, 0. The rest stays as written, so the version is the only damage.
  auto with_version = [](std::uint32_t version) {
    ByteVector dictionary = dictionary_of(kWords, kit::SSTableIndexForm::V2);
    for (int i = 0; i < 4; ++i) dictionary[dictionary.size() - 4 + i] = static_cast<std::uint8_t>(version >> (8 * i));
    return dictionary;
  };
  const ByteVector good_dictionary = dictionary_of(kWords, kit::SSTableIndexForm::V3);
  // The index part is good, but the values part is one byte that names no known codec.
  const ByteVector damaged_ordinals = kit::write_u64_column(kit::write_full_column_index(), {7});
  // The version 4 case is damaged in both parts and expects the dictionary's message, which fixes
  // the order of the checks. In the last case the final four bytes give a dictionary length of 5,
  // lowest byte first, while only one byte stands before them.
  const std::vector<Refusal> refusals = {
      {"version 1 before good ordinals", kit::write_bytes_column(with_version(1), ordinal_column(2)), IoErrorKind::Other,
       "Unsupported sstable version, expected one of [2, 3], found 1"},
      {"version 4 before damaged ordinals", kit::write_bytes_column(with_version(4), damaged_ordinals),
       IoErrorKind::Other, "Unsupported sstable version, expected one of [2, 3], found 4"},
      {"damaged ordinals after a good dictionary", kit::write_bytes_column(good_dictionary, damaged_ordinals),
       IoErrorKind::InvalidData, "Failed to read codec type"},
      {"shorter than the dictionary length", {1, 2, 3}, IoErrorKind::InvalidData,
       "bytes column of 3 bytes has no room for its 4-byte dictionary length"},
      {"dictionary length past the bytes", {9, 5, 0, 0, 0}, IoErrorKind::InvalidData,
       "bytes column of 5 bytes cannot hold a dictionary of 5 bytes"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto column = open_bytes_column(OwnedBytes::from_vector(r.bytes), 2);
    ASSERT_FALSE(column);
    EXPECT_EQ(column.error().kind(), r.kind);
    // The whole text is compared, so rewording a message in the engine means changing it here too.
    EXPECT_EQ(column.error().message(), r.message);
  }
}

}  // namespace
}  // namespace orvalin
