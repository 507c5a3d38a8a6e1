/*
 * Checks the footer that closes an index file: the body, a JSON record with version and checksum,
 * the record's length and a magic number, both in four bytes. Reading goes from the end backwards,
 * refuses damaged tails, decides on the format version and returns a slice of the body alone.
 * Writing goes through a managed directory, whose writer sums the bytes as they pass and adds the
 * footer on finish. Files are kept in a RAM directory, so their raw bytes can be compared.
 */
#include "engine/storage/footer.h"

#include <gtest/gtest.h>

#include "engine/storage/managed_directory.h"
#include "tools/engine_kit/storage/index_file_kit.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin {
namespace {

using kit::ByteVector;

// Builds the last eight bytes, each number with its lowest byte first. A magic of 1337 becomes 39
// 05 00 00.
ByteVector tail(std::uint32_t record_length, std::uint32_t magic = 1337) {
  ByteVector out;
  for (std::uint32_t v : {record_length, magic}) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  return out;
}

ByteVector concat(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

OpenReadResult<FileSlice> open_file(const ByteVector& file) {
  kit::RamDirectory directory;
  directory.put("seg.idx", file);
  return open_read_with_footer(directory, "seg.idx");
}

// Unpacks the IO error and checks that it names the file. The reference points into the error held
// by opened, so opened must outlive it.
const IoError& footer_io_error(const OpenReadResult<FileSlice>& opened) {
  const auto* failure = std::get_if<OpenReadError::IoError>(&opened.error().value);
  EXPECT_NE(failure, nullptr);
  EXPECT_EQ(failure->filepath, "seg.idx");
  return *failure->io_error;
}

// The crc part is pasted in as raw text, which lets a test repeat it or add further keys. The
// release number 9.9.9 is deliberately unlike the library's, so acceptance can depend only on the
// format.
std::string version_record(std::uint32_t format, std::string_view crc = R"("crc":1)") {
  return R"({"version":{"major":9,"minor":9,"patch":9,"index_format_version":)" + std::to_string(format) + "}," +
         std::string(crc) + "}";
}

TEST(FooterTest, DamagedTailsAreRefusedWithTheirMessages) {
  struct Case {
    const char* name;
    ByteVector file;
    IoErrorKind kind;
    std::string message_start;
  };
  // The order of the checks shows in the results. The file with length 50,001 has only 18 bytes,
  // yet it is refused for the length limit and not for its size. The short file has 50 bytes where
  // its record and tail need 108. An empty record passes the tail checks and fails in the JSON
  // parser, as do the cases from "crc missing" on.
  const std::vector<Case> cases = {
      {"3 bytes", {1, 2, 3}, IoErrorKind::UnexpectedEof, "File corrupted. The file is smaller than 4 bytes (len=3)."},
      {"5 bytes", {1, 2, 3, 4, 5}, IoErrorKind::UnexpectedEof, "File corrupted."},
      {"zeros", ByteVector(20, 0), IoErrorKind::InvalidData, "Footer magic byte mismatch. File corrupted or index"},
      {"length 50001", concat(ByteVector(10, 0), tail(50'001)), IoErrorKind::InvalidData,
       "Footer seems invalid as it suggests a footer len of 50001. File is corrupted"},
      {"empty record", tail(0), IoErrorKind::UnexpectedEof, "end of input while a value was expected"},
      {"short file", concat(ByteVector(42, 0), tail(100)), IoErrorKind::UnexpectedEof,
       "File corrupted. The file is smaller than it's footer bytes (len=108)."},
      {"crc missing", kit::with_footer_record({}, R"({"version":[0,1,0,7]})"), IoErrorKind::InvalidData,
       "missing field `crc`"},
      {"crc twice", kit::with_footer_record({}, version_record(7, R"("crc":1,"crc":2)")), IoErrorKind::InvalidData,
       "duplicate field `crc`"},
      {"not a record", kit::with_footer_record({}, "7"), IoErrorKind::InvalidData,
       "invalid type: integer `7`, expected struct Footer"},
      {"short array", kit::with_footer_record({}, "[[0,1,0,7]]"), IoErrorKind::InvalidData,
       "invalid length 1, expected struct Footer with 2 elements"},
  };
  for (const auto& c : cases) {
    const auto opened = open_file(c.file);
    ASSERT_FALSE(opened.has_value()) << c.name;
    const IoError& error = footer_io_error(opened);
    EXPECT_EQ(error.kind(), c.kind) << c.name;
    // Parser messages can go on with a position, so only the start is compared.
    EXPECT_TRUE(error.message().starts_with(c.message_start)) << c.name << ": " << error.message();
  }
}

TEST(FooterTest, TheFormatVersionDecidesAndNothingElse) {
  // Formats 4 to 7 are readable, and these two lie just outside that range on either side. Being
  // incompatible is reported as an error of its own and not as an IO error, so a caller can tell
  // an old or new index from a damaged file.
  for (std::uint32_t format : {3u, 8u}) {
    const auto opened = open_file(kit::with_footer({1, 2}, format));
    ASSERT_FALSE(opened.has_value());
    const auto* incompatible = std::get_if<Incompatibility>(&opened.error().value);
    ASSERT_NE(incompatible, nullptr) << format;
    EXPECT_EQ(EngineError(opened.error()).message(),
              "Failed to open file for read: 'IncompatibleIndex(Library version: 7, index version: " +
                  std::to_string(format) + ". Change orvalin to a version compatible with index format " +
                  std::to_string(format) + " (e.g. 0.1.x) and rebuild your project.)'");
  }
  for (std::uint32_t format : {4u, 5u, 6u, 7u}) {
    // Release numbers and the crc are not checked; extra keys are skipped.
    const auto record = version_record(format, R"("crc":12345,"extra":[1,{"x":null}])");
    // The record's crc is not that of the body 7, 8, 9, and the file still opens.
    const auto opened = open_file(kit::with_footer_record({7, 8, 9}, record));
    ASSERT_TRUE(opened.has_value()) << format;
    EXPECT_EQ(opened->len(), 3u);
  }
}

TEST(FooterTest, TheLongestRecordIsRead) {
  std::string record = version_record(7);
  // Spaces after the object are valid JSON whitespace, so padding gives a record of exactly 50,000
  // bytes, the largest length accepted; 50,001 is refused above.
  record.resize(50'000, ' ');
  const auto opened = open_file(kit::with_footer_record({1}, record));
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->len(), 1u);
}

TEST(FooterTest, ArrayFormsReadLikeObjects) {
  // In array form the values count by position: major, minor, patch and format, then the crc. A
  // missing element is therefore an error, and column 7 below is the closing bracket of the
  // three-element array.
  const auto footer = deserialize_footer("[[1,2,3,6],99]");
  ASSERT_TRUE(footer.has_value());
  EXPECT_EQ(*footer, (Footer{{1, 2, 3, 6}, 99}));
  EXPECT_EQ(deserialize_version("[1,2,3]").error().message(),
            "invalid length 3, expected struct Version with 4 elements at line 1 column 7");
}

TEST(FooterTest, WrittenFilesCarryTheFooterAndOpenToTheirBody) {
  kit::RamDirectory ram;
  auto managed = open_managed_directory(ram.box_clone());
  ASSERT_TRUE(managed.has_value());
  auto writer = managed->open_write("abc.bin");
  ASSERT_TRUE(writer.has_value());
  const ByteVector abc = {'a', 'b', 'c'};
  ASSERT_TRUE(writer->write_all(abc).has_value());
  // The footer can only be written here, once the checksum covers the whole body; a file without
  // this call would not open through the managed directory.
  ASSERT_TRUE(writer->finish().has_value());

  // CRC-32 of "abc" is 0x352441C2.
  const std::string record = R"({"version":{"major":0,"minor":1,"patch":0,"index_format_version":7},"crc":891568578})";
  // Reading from the RAM directory gives the raw file with its footer. The record stores the
  // checksum in decimal: 0x352441C2 is 891568578.
  EXPECT_EQ(ram.contents("abc.bin"), concat(concat(abc, ByteVector(record.begin(), record.end())),
                                            tail(static_cast<std::uint32_t>(record.size()))));

  // The same file read through the managed directory ends where the body ends.
  auto body = managed->open_read("abc.bin");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->read_bytes()->fmt(), "OwnedBytes([97, 98, 99], len=3)");
}

TEST(FooterTest, LargeWritesPassThroughTheChecksum) {
  kit::RamDirectory ram;
  auto managed = open_managed_directory(ram.box_clone());
  auto writer = managed->open_write("big.bin");
  ByteVector body(100'000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 13);
  // Pieces of 7,000 bytes make 15 writes, the last one of 2,000. The checksum must come out the
  // same as for a body summed in one go.
  for (std::size_t at = 0; at < body.size(); at += 7'000) {
    const auto piece = std::span<const std::uint8_t>(body).subspan(at, std::min<std::size_t>(7'000, body.size() - at));
    ASSERT_TRUE(writer->write_all(piece).has_value());
  }
  ASSERT_TRUE(writer->finish().has_value());
  // The expected file is built by the kit from the whole body, independently of how the writer was
  // fed.
  EXPECT_EQ(ram.contents("big.bin"), kit::with_footer(body));
}

}  // namespace
}  // namespace orvalin
