// Columns of every type, written by the kit into one columnar file, open by their handles as
// their own kind of DynamicColumn and read back what each doc holds; damaged columns are refused
// with the messages of the layer that found the damage.
#include "engine/columnar/open/open_dynamic_column.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/bytes/byte_reader.h"

#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "tests/engine/columnar/open/fast_field_test_support.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"

namespace orvalin {
namespace {

using columnar::u128;
using testing::ByteVector;
using testing::DocValues;
using testing::dynamic_doc_values;
using testing::handle_of;
using testing::text_column;
using Kind = DynamicColumnKind;

// Maps every value to its u64 code and keeps the doc boundaries. The tests use it both to write
// columns and to compare them: as doubles -0.0 equals 0.0, but their codes differ, so comparing
// codes catches a lost sign.
template <class T>
DocValues<std::uint64_t> codes_of_docs(const DocValues<T>& docs) {
  DocValues<std::uint64_t> codes;
  for (const auto& values : docs) {
    // A doc without values still gets its own empty entry. Without it, later docs would move up by
    // one and back() would add to the wrong doc.
    codes.emplace_back();
    for (const T& value : values) codes.back().push_back(columnar::value_to_u64(value));
  }
  return codes;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// The code on which the signed mapping puts zero: 2^63 reads as 0 in an I64 column and code 0
// reads as the smallest int64.
constexpr std::uint64_t kHighBit = std::uint64_t{1} << 63;

// Full, optional and multivalued indexes among them.
const DocValues<bool> kBools = {{true}, {}, {false, true}};
// One value in each doc, below, at and above the middle of the code range: the minimum takes code
// 0, and zero takes 2^63.
const DocValues<std::int64_t> kI64s = {{-5}, {0}, {std::numeric_limits<std::int64_t>::min()}};
const DocValues<std::uint64_t> kU64s = {{1}, {}, {kHighBit}};
// Both zeros share the first doc, which makes the column multivalued and also pins the order of
// values within a doc.
const DocValues<double> kF64s = {{-0.0, 0.0}, {kInf}, {-1.5}};
// One instant before the epoch, the epoch itself, and one with nonzero digits down to the
// nanosecond, so any rounding to a coarser unit would show.
const DocValues<DateTime> kDates = {{DateTime{-1}}, {DateTime{0}}, {DateTime{1'700'000'000'123'456'789}}};
// The first doc lists its terms against dictionary order. With a=0, b=1 and c=2 the ordinals must
// read {1, 0}, {}, {2}, so sorting within a doc would be noticed.
const DocValues<std::string> kBytes = {{"b", "a"}, {}, {"c"}};
// "zeta" occurs in two docs but is one dictionary term: alpha=0 and zeta=1 give the ordinals {1},
// {0, 1}, {}.
const DocValues<std::string> kTexts = {{"zeta"}, {"alpha", "zeta"}, {}};

// 130 addresses, so that the value count's VInt starts with the unmarked byte 2, which a codec
// byte reader would take for BlockwiseLinear.
DocValues<u128> ip_docs() {
  DocValues<u128> docs;
  for (u128 d = 0; d < 129; ++d) docs.push_back({(u128{0xFFFF} << 32) + 0x0A000000 + d});
  // The highest address lies far from the dense run before it and brings the count to 130. That is
  // 1 * 128 + 2, and a VInt stores the low seven bits first, hence the leading byte 2.
  docs.push_back({~u128{0}});
  return docs;
}

// Takes the first value of each doc, so it fits only docs with exactly one address: at(0) throws
// on an empty doc, and further values would be dropped.
DocValues<columnar::Ipv6Addr> addresses_of(const DocValues<u128>& docs) {
  DocValues<columnar::Ipv6Addr> addresses;
  for (const auto& values : docs) addresses.push_back({columnar::ipv6_from_u128(values.at(0))});
  return addresses;
}

kit::ColumnarFileInput every_type(kit::ValuesCodec codec, std::uint32_t version) {
  kit::ColumnarFileInput input;
  input.format_version = version;
  input.num_rows = 3;
  // The five numeric types share one writer, because each is stored as u64 codes. Only these
  // columns vary with the codec; the text and address columns below depend on the version alone.
  const auto code_column = [&](const auto& docs) { return kit::write_code_column(codes_of_docs(docs), version, codec); };
  input.columns = {
      {"bool", static_cast<std::uint8_t>(ColumnType::Bool), code_column(kBools)},
      {"i64", static_cast<std::uint8_t>(ColumnType::I64), code_column(kI64s)},
      {"u64", static_cast<std::uint8_t>(ColumnType::U64), code_column(kU64s)},
      {"f64", static_cast<std::uint8_t>(ColumnType::F64), code_column(kF64s)},
      {"date", static_cast<std::uint8_t>(ColumnType::DateTime), code_column(kDates)},
      {"bytes", static_cast<std::uint8_t>(ColumnType::Bytes), text_column(kBytes, version)},
      {"str", static_cast<std::uint8_t>(ColumnType::Str), text_column(kTexts, version)},
      {"ip", static_cast<std::uint8_t>(ColumnType::IpAddr), kit::write_ip_column(ip_docs(), version)},
  };
  return input;
}

// K names the alternative to read and type picks the handle, so the two must agree. A failed
// ASSERT leaves only this helper, and the calling test goes on with its next column.
template <Kind K, class T>
void expect_codes(const FastFieldReaders& readers, const std::string& name, ColumnType type,
                  const DocValues<T>& written) {
  SCOPED_TRACE(name);
  auto column = open_dynamic_column(handle_of(readers, name, type));
  ASSERT_TRUE(column) << column.error().message();
  EXPECT_EQ(codes_of_docs(dynamic_doc_values<K>(*column)), codes_of_docs(written));
}

// Checks a text column through both of its halves: the dictionary must hold exactly the distinct
// written terms, and each stored ordinal must be the one the dictionary gives for the term written
// at that place.
void expect_terms(const DynamicColumn& column, const DocValues<std::string>& written) {
  // Bytes and Str both hold a BytesColumn, but get_if answers only for the column's own kind, so
  // the kind has to be asked first.
  const BytesColumn* bytes = column.kind() == Kind::Bytes ? column.get_if<Kind::Bytes>() : column.get_if<Kind::Str>();
  ASSERT_NE(bytes, nullptr);
  std::vector<std::string> terms;
  for (const auto& values : written) terms.insert(terms.end(), values.begin(), values.end());
  std::ranges::sort(terms);
  // unique drops only neighbouring duplicates, so it relies on the sort above. For kTexts, alpha,
  // zeta, zeta becomes two terms.
  terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
  ASSERT_EQ(bytes->num_terms(), terms.size());
  const auto ordinals = testing::doc_values(bytes->term_ord_column);
  ASSERT_EQ(ordinals.size(), written.size());
  for (std::size_t doc = 0; doc < written.size(); ++doc) {
    // The sizes are asserted before ordinals[doc][i] is read, since operator[] does not check its
    // index.
    ASSERT_EQ(ordinals[doc].size(), written[doc].size());
    for (std::size_t i = 0; i < written[doc].size(); ++i) {
      const std::string& term = written[doc][i];
      // The lookup runs from term to ordinal, the reverse of what the column stores. For kBytes,
      // "b" in doc 0 must be found as Exact 1, the first ordinal read for that doc.
      const auto found = find_sstable_term_ord(
          *bytes->dictionary, tolvaran::Bytes(reinterpret_cast<const std::uint8_t*>(term.data()), term.size()));
      ASSERT_TRUE(found) << found.error().message();
      EXPECT_EQ(*found, (SSTableTermOrd{SSTableTermOrd::Kind::Exact, ordinals[doc][i]})) << term;
    }
  }
}

TEST(OpenDynamicColumn, EveryTypeOpensAsItsKindAndReadsTheDocsWritten) {
  const ByteVector ip_column = kit::write_ip_column(ip_docs(), 2);
  // The last four bytes of a column give the length of its index in little-endian order. The index
  // comes first, so this number is also the offset of the first values byte.
  const std::uint32_t index_length = tolvaran::load_u32_le(ip_column.data() + ip_column.size() - 4);
  ASSERT_EQ(ip_column.at(index_length), 2) << "the address values should start with an unmarked count byte";

  // Three codecs times two format versions give six files, each holding all eight columns.
  for (const auto codec : {kit::ValuesCodec::BitPacked, kit::ValuesCodec::Linear, kit::ValuesCodec::BlockwiseLinear}) {
    for (const std::uint32_t version : {1u, 2u}) {
      SCOPED_TRACE("codec " + std::to_string(static_cast<int>(codec)) + ", version " + std::to_string(version));
      const FastFieldReaders readers = testing::open_file(every_type(codec, version), nullptr);
      expect_codes<Kind::Bool>(readers, "bool", ColumnType::Bool, kBools);
      expect_codes<Kind::I64>(readers, "i64", ColumnType::I64, kI64s);
      expect_codes<Kind::U64>(readers, "u64", ColumnType::U64, kU64s);
      expect_codes<Kind::F64>(readers, "f64", ColumnType::F64, kF64s);  // −0.0 and +0.0 kept apart
      expect_codes<Kind::DateTime>(readers, "date", ColumnType::DateTime, kDates);

      // The docs are passed by pointer, so both tuples have one type, as the braced list requires,
      // and no docs are copied.
      for (const auto& [name, type, kind, written] :
           {std::tuple{"bytes", ColumnType::Bytes, Kind::Bytes, &kBytes},
            std::tuple{"str", ColumnType::Str, Kind::Str, &kTexts}}) {
        auto column = open_dynamic_column(handle_of(readers, name, type));
        ASSERT_TRUE(column) << column.error().message();
        EXPECT_EQ(column->kind(), kind);
        expect_terms(*column, *written);
      }

      auto ip = open_dynamic_column(handle_of(readers, "ip", ColumnType::IpAddr));
      ASSERT_TRUE(ip) << ip.error().message();
      EXPECT_EQ(dynamic_doc_values<Kind::IpAddr>(*ip), addresses_of(ip_docs()));
      EXPECT_EQ(ip->get_if<Kind::IpAddr>()->values->max_value(), columnar::ipv6_from_u128(~u128{0}));
    }
  }
}

// Nothing in a column's bytes tells U64, I64 and DateTime apart, or Bytes and Str. The same bytes
// are stored under several type codes, and the handle's type alone must decide how they read.
TEST(OpenDynamicColumn, TheSameBytesReadAsTheTypeTheHandleNames) {
  // As I64, 2^63 reads as 0, 2^63 + 5 as 5, and 0 as the minimum; as U64 the codes come back
  // unchanged.
  const ByteVector codes = kit::write_code_column({{kHighBit}, {kHighBit + 5}, {0}}, 2);
  const ByteVector texts = text_column(kTexts, 2);
  kit::ColumnarFileInput input;
  for (const auto type : {ColumnType::U64, ColumnType::I64, ColumnType::DateTime}) {
    input.columns.push_back({"n", static_cast<std::uint8_t>(type), codes});
  }
  for (const auto type : {ColumnType::Bytes, ColumnType::Str}) {
    input.columns.push_back({"t", static_cast<std::uint8_t>(type), texts});
  }
  const FastFieldReaders readers = testing::open_file(input, nullptr);

  auto as_u64 = open_dynamic_column(handle_of(readers, "n", ColumnType::U64));
  auto as_i64 = open_dynamic_column(handle_of(readers, "n", ColumnType::I64));
  auto as_date = open_dynamic_column(handle_of(readers, "n", ColumnType::DateTime));
  ASSERT_TRUE(as_u64 && as_i64 && as_date);
  EXPECT_EQ(dynamic_doc_values<Kind::U64>(*as_u64), (DocValues<std::uint64_t>{{kHighBit}, {kHighBit + 5}, {0}}));
  EXPECT_EQ(dynamic_doc_values<Kind::I64>(*as_i64),
            (DocValues<std::int64_t>{{0}, {5}, {std::numeric_limits<std::int64_t>::min()}}));
  // Nanoseconds as stored: no unit change, no rounding.
  EXPECT_EQ(dynamic_doc_values<Kind::DateTime>(*as_date),
            (DocValues<DateTime>{{DateTime{0}}, {DateTime{5}}, {DateTime{std::numeric_limits<std::int64_t>::min()}}}));

  auto as_bytes = open_dynamic_column(handle_of(readers, "t", ColumnType::Bytes));
  auto as_str = open_dynamic_column(handle_of(readers, "t", ColumnType::Str));
  ASSERT_TRUE(as_bytes && as_str);
  EXPECT_EQ(as_bytes->kind(), Kind::Bytes);
  EXPECT_EQ(as_str->kind(), Kind::Str);
  // The kind is checked even though a Str column holds the same C++ type as a Bytes column.
  EXPECT_EQ(as_str->get_if<Kind::Bytes>(), nullptr);
  EXPECT_EQ(dynamic_doc_values<Kind::Bytes>(*as_bytes), dynamic_doc_values<Kind::Str>(*as_str));
}

TEST(OpenDynamicColumn, AColumnOutlivesItsHandleTheReaderAndItsTwin) {
  std::optional<DynamicColumn> kept;
  {
    const FastFieldReaders readers = testing::open_file(every_type(kit::ValuesCodec::Linear, 2), nullptr);
    const ColumnHandle handle = handle_of(readers, "str", ColumnType::Str);
    auto first = open_dynamic_column(handle);
    auto second = open_dynamic_column(handle);
    ASSERT_TRUE(first && second);
    // Each open builds its own dictionary object, so two columns from one handle share none that
    // the first could take down with it.
    EXPECT_NE(first->get_if<Kind::Str>()->dictionary, second->get_if<Kind::Str>()->dictionary);
    // Moved out before the block ends, so that from then on this column alone has to keep alive
    // whatever it reads.
    kept = std::move(*second);
  }
  // The file's bytes, the handle and the first column are gone; the second still reads.
  expect_terms(*kept, kTexts);
}

// A column over a handle whose reads fail.
class UnreadableFile final : public FileHandle {
 public:
  // Longer than the four-byte index length, so the column is not refused as too short and the
  // failing read is what gets reported.
  std::size_t len() const override { return 64; }
  std::string fmt() const override { return "UnreadableFile"; }
  IoResult<OwnedBytes> read_bytes(std::size_t, std::size_t) const override {
    return io_failure(IoError::with_message(IoErrorKind::Other, "the disk went away"));
  }
  DeferredRead read_bytes_async(std::size_t from, std::size_t to) const override {
    // The lambda holds a plain this pointer, so the file must outlive the deferred read.
    return DeferredRead([this, from, to] { return read_bytes(from, to); });
  }
};

TEST(OpenDynamicColumn, RefusesDamagedColumnsWithTheMessageOfTheLayerThatFoundIt) {
  const ByteVector full = kit::write_full_column_index();
  const ByteVector good_codes = kit::write_bit_packed_values(std::vector<std::uint64_t>{1, 2, 3});
  kit::CompactSpaceInput addresses;
  addresses.ranges = {{10, 12}};
  addresses.values = {10, 11, 12};
  const ByteVector ip_values = kit::write_compact_space(addresses).bytes;
  ByteVector ip_codec_2 = ip_values;
  ip_codec_2[1] = 2;  // after the one-byte value count

  kit::SSTableInput words;
  words.keys = {{'a'}, {'b'}};
  auto dictionary = kit::write_sstable(words);
  ASSERT_TRUE(dictionary);
  ByteVector version_4 = dictionary->bytes;
  // An sstable ends with its version as a little-endian u32, so changing the fourth byte from the
  // end turns it into version 4.
  version_4[version_4.size() - 4] = 4;

  struct Case {
    const char* name;
    ColumnType type;
    ByteVector bytes;
    const char* message;
  };
  // The messages also fix the order of the checks: with both index and values empty, the index
  // error wins. For addresses, 0x01 lacks the end mark of a VInt and so breaks off the count,
  // while 0x83 is a complete count of 3 and the codec after it is what is missing.
  const Case cases[] = {
      {"empty values part", ColumnType::U64, kit::write_u64_column(full, {}), "Failed to read codec type"},
      {"codec byte 3", ColumnType::I64, kit::write_u64_column(full, {3, 0x80, 0x81, 0x80, 0x83}),
       "Failed to read codec type"},
      {"no index", ColumnType::F64, kit::write_u64_column({}, good_codes),
       "Failed to deserialize column index. Empty buffer."},
      {"index before codec", ColumnType::Bool, kit::write_u64_column({}, {}),
       "Failed to deserialize column index. Empty buffer."},
      // The first byte of an address column's values is its value count, never a codec byte.
      {"address codec 2", ColumnType::IpAddr, kit::write_u64_column(full, ip_codec_2), "Unknown code `2.`"},
      {"address count cut", ColumnType::IpAddr, kit::write_u64_column(full, {0x01}),
       "Reach end of buffer while reading VInt"},
      {"address without codec", ColumnType::IpAddr, kit::write_u64_column(full, {0x83}), "failed to fill whole buffer"},
      {"dictionary version 4", ColumnType::Str,
       kit::write_bytes_column(version_4, kit::write_u64_column(full, good_codes)),
       "Unsupported sstable version, expected one of [2, 3], found 4"},
  };
  for (const Case& c : cases) {
    // The handle is built by hand, without a file or directory around it, so the damaged bytes go
    // straight to the column opener.
    const ColumnHandle handle{FileSlice(OwnedBytes::from_vector(c.bytes)), 2, c.type};
    const auto column = open_dynamic_column(handle);
    ASSERT_FALSE(column) << c.name;
    EXPECT_EQ(column.error().message(), c.message) << c.name;
  }

  // What no column of the file format holds is refused as invalid data, never read past.
  const std::pair<const char*, ByteVector> malformed[] = {
      {"shorter than the index length", {1, 0}},
      {"index length past the bytes", {0, 0, 0, 0, 9, 0, 0, 0}},
      // An optional index of 5 docs over 3 addresses.
      {"index past the values",
       kit::write_u64_column(kit::write_optional_column_index(5, {0, 1, 2, 3, 4}), ip_values)},
  };
  // Only the error kind is compared here. The second case claims 9 index bytes where 4 precede the
  // length; the third needs 5 value rows where 3 exist.
  for (const auto& [name, bytes] : malformed) {
    const auto column = open_dynamic_column({FileSlice(OwnedBytes::from_vector(bytes)), 2, ColumnType::IpAddr});
    ASSERT_FALSE(column) << name;
    EXPECT_EQ(column.error().kind(), IoErrorKind::InvalidData) << name;
  }

  // The file's own read error must come through with its message unchanged.
  const ColumnHandle unreadable{FileSlice(std::make_shared<const UnreadableFile>()), 2, ColumnType::U64};
  const auto column = open_dynamic_column(unreadable);
  ASSERT_FALSE(column);
  EXPECT_EQ(column.error().message(), "the disk went away");
}

}  // namespace
}  // namespace orvalin
