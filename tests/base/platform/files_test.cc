#include "base/platform/files.h"

#include <gmock/gmock.h>

#include <cerrno>

#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using FilesTest = testing::TempFolderTest;
using Buffer = std::vector<std::uint8_t>;

TEST(SystemErrorText, GivesTheSystemsWords) {
  EXPECT_EQ(system_error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(system_error_text(EACCES), "Permission denied");
  EXPECT_EQ(system_error_text(99999), "Unknown error 99999");
}

TEST_F(FilesTest, ReadFileReadsInPiecesToTheEnd) {
  const auto bytes = pattern(10000);
  auto opened = ReadFile::open(write("data", bytes));
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  // A moved file keeps reading where it was.
  ReadFile file = std::move(*opened);

  Buffer joined;
  std::vector<std::size_t> sizes;
  Buffer piece(4096);
  for (;;) {
    auto n = file.read(piece);
    ASSERT_TRUE(n.has_value()) << n.error().message;
    sizes.push_back(*n);
    if (*n == 0) break;
    joined.insert(joined.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*n));
  }
  EXPECT_EQ(joined, bytes);
  EXPECT_THAT(sizes, ::testing::ElementsAre(4096, 4096, 1808, 0));
  auto again = file.read(piece);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, 0u);
}

TEST_F(FilesTest, ReadErrorsCarryTheSystemText) {
  auto missing = ReadFile::open(folder_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");

  // A folder opens; reading it is what fails.
  auto folder = ReadFile::open(folder_);
  ASSERT_TRUE(folder.has_value());
  Buffer piece(16);
  auto n = folder->read(piece);
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().message, "Is a directory");
}

TEST_F(FilesTest, FileSize) {
  // Qualified: argument-dependent lookup also finds std::filesystem::file_size.
  auto size = read_file_size(write("data", pattern(12345)));
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, 12345u);
  auto empty = read_file_size(write("empty", {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, 0u);
  auto missing = read_file_size(folder_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");
}

TEST_F(FilesTest, ReadWholeFile) {
  const auto bytes = pattern(200000);  // several internal read pieces
  auto read = read_whole_file(write("data", bytes));
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, bytes);

  auto empty = read_whole_file(write("empty", {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  const auto missing = folder_ / "missing";
  auto failed = read_whole_file(missing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, missing.string() + ": No such file or directory");
  auto folder = read_whole_file(folder_);
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().message, folder_.string() + ": Is a directory");
}

TEST_F(FilesTest, WriteAtomicallyCreatesAndReplacesLeavingNoTemporary) {
  const auto path = folder_ / "config.md";
  const Buffer contents[] = {pattern(5000), pattern(10), {}, pattern(70000)};
  for (const auto& content : contents) {
    SCOPED_TRACE(content.size());
    auto written = write_file_atomically(path, content);
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(read(path), content);
    EXPECT_THAT(names(), ::testing::ElementsAre("config.md"));
  }
}

TEST_F(FilesTest, FailedAtomicWriteRemovesTheTemporaryAndKeepsTheTarget) {
  // Renaming a file over a folder fails after the temporary has been written.
  const auto folder_target = folder_ / "taken";
  std::filesystem::create_directory(folder_target);
  write(std::string("taken/inner"), {9});
  auto over_folder = write_file_atomically(folder_target, pattern(100));
  ASSERT_FALSE(over_folder.has_value());
  EXPECT_THAT(over_folder.error().message, ::testing::StartsWith(folder_target.string() + ": "));
  EXPECT_THAT(names(), ::testing::ElementsAre("taken"));
  EXPECT_EQ(read(folder_target / "inner"), Buffer{9});

  // No folder to create the temporary in.
  const auto nowhere = folder_ / "missing" / "file";
  auto no_folder = write_file_atomically(nowhere, pattern(100));
  ASSERT_FALSE(no_folder.has_value());
  EXPECT_EQ(no_folder.error().message, nowhere.string() + ": No such file or directory");
  EXPECT_THAT(names(), ::testing::ElementsAre("taken"));
}

}  // namespace
}  // namespace tolvaran
