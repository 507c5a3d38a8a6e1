/*
 * Maps files read-only through MappedFile::open and checks the bytes and size seen through the
 * view, then the errors, whose text begins with the failed step and the path.
 */
#include "base/platform/mapped_file.h"

#include <gmock/gmock.h>

#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using MappedFileTest = testing::TempFolderTest;

TEST_F(MappedFileTest, MapsTheWholeFileAndOutlivesItsName) {
  // More than one page, not a multiple of the page size.
  const auto bytes = pattern(3 * 4096 + 123);
  // The size must be the file's 12411 bytes, not the 16384 of the four pages that hold them.
  const auto path = write("module.bin", bytes);
  auto mapped = MappedFile::open(path);
  ASSERT_TRUE(mapped.has_value()) << mapped.error().message;
  // Removing the name does not remove the data: the system keeps it while a mapping still refers
  // to it.
  std::filesystem::remove(path);
  ASSERT_EQ((*mapped)->size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), (*mapped)->bytes().begin(), (*mapped)->bytes().end()));
}

TEST_F(MappedFileTest, EmptyFileIsAnEmptyView) {
  // mmap refuses a length of zero, so an empty file needs handling of its own to succeed.
  auto mapped = MappedFile::open(write("empty.bin", {}));
  ASSERT_TRUE(mapped.has_value()) << mapped.error().message;
  EXPECT_EQ((*mapped)->size(), 0u);
  EXPECT_TRUE((*mapped)->bytes().empty());
}

TEST_F(MappedFileTest, ErrorsNameTheStepAndPath) {
  const auto missing = folder_ / "missing.bin";
  auto result = MappedFile::open(missing);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "open " + missing.string() + ": No such file or directory");

  auto folder = MappedFile::open(folder_);
  ASSERT_FALSE(folder.has_value());
  EXPECT_THAT(folder.error().message, ::testing::StartsWith("open " + folder_.string() + ": "));
}

}  // namespace
}  // namespace tolvaran
