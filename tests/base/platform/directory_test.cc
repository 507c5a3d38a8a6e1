/*
 * Checks that list_directory returns bare entry names, hidden files and subfolders included, and
 * that it fails on a missing path or a plain file.
 */
#include "base/platform/directory.h"

#include <gmock/gmock.h>

#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using DirectoryTest = testing::TempFolderTest;
using ::testing::UnorderedElementsAre;

TEST_F(DirectoryTest, ListsEveryEntryButDotAndDotDot) {
  auto empty = list_directory(folder_);
  // A folder with no entries is a success with an empty list, not an error.
  ASSERT_TRUE(empty.has_value()) << empty.error().message;
  EXPECT_TRUE(empty->empty());

  write("a.qem", {1});
  write(".hidden", {});
  std::filesystem::create_directory(folder_ / "sub");
  auto listed = list_directory(folder_);
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  // Compared in any order, because the system promises none for directory entries.
  EXPECT_THAT(*listed, UnorderedElementsAre("a.qem", ".hidden", "sub"));
}

TEST_F(DirectoryTest, FailuresCarryTheSystemTextOnly) {
  auto missing = list_directory(folder_ / "nowhere");
  ASSERT_FALSE(missing.has_value());
  // The whole message is compared, so adding the path to it would fail here.
  EXPECT_EQ(missing.error().message, "No such file or directory");

  auto file = list_directory(write("plain", {1, 2}));
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().message, "Not a directory");
}

}  // namespace
}  // namespace tolvaran
