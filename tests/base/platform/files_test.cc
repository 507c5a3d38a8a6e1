/*
 * Exercises file reading in pieces and as a whole, size queries, atomic replacement and the
 * following of symbolic links, on real files in the fixture's temporary folder. Results come back
 * as a value or an error, and the exact error texts are part of what is checked. ReadFile::open
 * and read_file_size give the system's words alone, while the whole-file read, the atomic write
 * and the link lookup put the path they were given in front.
 */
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
  // A number the system has no words for still gives a text, with the number in it.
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
  // The piece is smaller than the file so that several reads are needed: 10000 bytes come as 4096
  // + 4096 + 1808, and then a read of 0 marks the end.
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
  // The end is lasting: reading again gives 0 once more, not an error.
  auto again = file.read(piece);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, 0u);
}

TEST_F(FilesTest, ReadErrorsCarryTheSystemText) {
  auto missing = ReadFile::open(folder_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");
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
}

TEST_F(FilesTest, ReadWholeFileStopsAtItsLimit) {
  const auto path = write("config.md", pattern(100000));
  // The limit is inclusive: a file of exactly 100000 bytes passes a limit of 100000.
  for (const std::uint64_t limit : {100000u, 200000u}) {
    auto read = read_whole_file(path, limit);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->size(), 100000u);
  }
  // One byte too few is enough to refuse the file, and 0 is a real limit, not a way to ask for
  // none. The result is an error rather than the first part of the contents.
  for (const std::uint64_t limit : {99999u, 0u}) {
    auto refused = read_whole_file(path, limit);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, path.string() + ": larger than " + std::to_string(limit) + " bytes");
  }
}

TEST_F(FilesTest, WriteAtomicallyCreatesAndReplacesLeavingNoTemporary) {
  const auto path = folder_ / "config.md";
  // The first write creates the file and the others replace it. The sizes go down as well as up,
  // so bytes left over from a longer predecessor would show: 5000, then 10, then 0, then 70000.
  const Buffer contents[] = {pattern(5000), pattern(10), {}, pattern(70000)};
  for (const auto& content : contents) {
    SCOPED_TRACE(content.size());
    auto written = write_file_atomically(path, content);
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(read(path), content);
    // A temporary left beside the target would appear here as a second name.
    EXPECT_THAT(names(), ::testing::ElementsAre("config.md"));
  }
}

TEST_F(FilesTest, WriteAtomicallyKeepsTheReplacedFilesMode) {
  const auto path = write("config.md", pattern(10));
  // Set by hand so that the expected mode does not depend on the umask. A rename puts a new file
  // under the old name, so the mode has to be carried over on purpose.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  ASSERT_TRUE(write_file_atomically(path, pattern(20)).has_value());
  EXPECT_EQ(read(path), pattern(20));
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

TEST_F(FilesTest, FinalLinkTargetFollowsEveryLink) {
  std::filesystem::create_directory(folder_ / "real");
  const auto file = write("real/config.md", pattern(3));
  // A relative link is read from its own folder; links may chain and end at a missing name.
  std::filesystem::create_symlink("real/config.md", folder_ / "first");
  std::filesystem::create_symlink(folder_ / "first", folder_ / "second");
  std::filesystem::create_symlink("nowhere/new.md", folder_ / "dangling");
  // Two steps: second leads to first by an absolute link, and first leads to real/config.md by a
  // relative one.
  EXPECT_EQ(final_link_target(folder_ / "second").value(), folder_ / "real/config.md");
  EXPECT_EQ(final_link_target(file).value(), file);
  EXPECT_EQ(final_link_target(folder_ / "dangling").value(), folder_ / "nowhere/new.md");
  // A name that does not exist is returned as it is, not reported as an error, so the result can
  // name a file still to be created.
  EXPECT_EQ(final_link_target(folder_ / "missing").value(), folder_ / "missing");

  // Each link points at the other, so following them has no end. The error names the link the
  // lookup started from.
  std::filesystem::create_symlink("loop-b", folder_ / "loop-a");
  std::filesystem::create_symlink("loop-a", folder_ / "loop-b");
  auto loop = final_link_target(folder_ / "loop-a");
  ASSERT_FALSE(loop.has_value());
  EXPECT_EQ(loop.error().message, (folder_ / "loop-a").string() + ": " + system_error_text(ELOOP));
}

TEST_F(FilesTest, FailedAtomicWriteRemovesTheTemporaryAndKeepsTheTarget) {
  // Renaming a file over a folder fails after the temporary has been written.
  const auto folder_target = folder_ / "taken";
  std::filesystem::create_directory(folder_target);
  // The file inside shows that the failed write left the folder's contents alone, and a folder
  // with something in it cannot be replaced by a rename.
  write(std::string("taken/inner"), {9});
  auto over_folder = write_file_atomically(folder_target, pattern(100));
  ASSERT_FALSE(over_folder.has_value());
  // Only the start is compared; the system's reason after the path is left open.
  EXPECT_THAT(over_folder.error().message, ::testing::StartsWith(folder_target.string() + ": "));
  EXPECT_THAT(names(), ::testing::ElementsAre("taken"));
  EXPECT_EQ(read(folder_target / "inner"), Buffer{9});

  // No folder to create the temporary in.
  const auto nowhere = folder_ / "missing" / "file";
  auto no_folder = write_file_atomically(nowhere, pattern(100));
  ASSERT_FALSE(no_folder.has_value());
  // The message names the target the caller asked for, not the temporary that could not be
  // created.
  EXPECT_EQ(no_folder.error().message, nowhere.string() + ": No such file or directory");
  EXPECT_THAT(names(), ::testing::ElementsAre("taken"));
}

}  // namespace
}  // namespace tolvaran
