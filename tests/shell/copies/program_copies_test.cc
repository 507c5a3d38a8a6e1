/*
 * Checks how program copies are recognised by name, ordered by version and chosen. The first tests
 * cover the version form, the sort key and the file name; the fixture then fills a folder with
 * copies and runs the listing and the search on it. find_counting wraps the real signature check
 * in a callback that records each version, so checked_ shows which copies were tried and in what
 * order. The expected lists rest on 0.5.4 being the running version.
 */
#include "src/shell/program_copies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/copies/copy_fixture.h"

namespace tolvaran {
namespace {

// The rule is about form, not value: leading zeros pass, while a sign, a space, a suffix, an empty
// part or a sixth digit does not.
TEST(PlainVersion, AllowsThreePartsOfOneToFiveDigits) {
  const struct {
    std::string_view text;
    bool plain;
  } cases[] = {
      {"0.6.0", true},   {"01.02.3", true}, {"12345.0.0", true}, {"0.10.0", true},
      {"1.0", false},    {"1.0.0.1", false}, {"v1.0.0", false}, {"1.0.0-beta", false},
      {"123456.0.0", false}, {"1..0", false}, {"", false},      {"1.0.", false},
      {".1.0", false},   {" 1.0.0", false}, {"+1.0.0", false},  {"1.0.0 ", false},
      {"١.0.0", false},  // Arabic-Indic digit one: a digit, but not ASCII
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_version(c.text), c.plain) << c.text;
}

// The key is laxer than is_plain_version: a part that is absent or not a number counts as 0, and
// parts after the third are dropped. 18446744073709551615 is the largest 64-bit value and is kept;
// one more no longer fits and becomes 0.
TEST(CopyVersionKey, ReadsThreeNumbersAndNeverFails) {
  const struct {
    std::string_view text;
    CopyVersion key;
  } cases[] = {
      {"0.5.4", {0, 5, 4}},
      {"02.0.0", {2, 0, 0}},
      {"1.2", {1, 2, 0}},
      {"1.2.3.4", {1, 2, 3}},
      {"x.7.", {0, 7, 0}},
      {"18446744073709551615.18446744073709551616.3", {18446744073709551615u, 0, 3}},
      {"", {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_copy_version(c.text), c.key) << c.text;
  // Compared as text, "0.10.0" would come before "0.9.9"; compared as numbers, 10 is above 9.
  EXPECT_GT(parse_copy_version("0.10.0"), parse_copy_version("0.9.9"));
  EXPECT_EQ(parse_copy_version("1.2.3"), parse_copy_version("01.2.3"));
}

TEST(CopyFileName, HasThePrefixAndNoSuffixOnThisPlatform) {
  EXPECT_EQ(program_copy_file_name("0.6.0"), "Tolvaran-0.6.0");
}

class ProgramCopiesTest : public testing::CopyFolderTest {
 protected:
  // A folder has no fixed listing order, so the result is sorted to make it comparable.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    ProgramCopyListing listing = list_program_copies(folder_);
    while (auto version = listing.next()) out.push_back(*version);
    EXPECT_FALSE(listing.next());  // an ended listing stays ended
    std::sort(out.begin(), out.end());
    return out;
  }

  // find_newer_program with the real check, recording which versions it was asked about.
  std::optional<NewerProgram> find_counting() {
    // Emptied first, so that the record holds this search alone.
    checked_.clear();
    return find_newer_program(folder_, [this](const std::filesystem::path& folder, std::string_view version) {
      checked_.emplace_back(version);
      return find_verified_program_copy(folder, version);
    });
  }

  std::vector<std::string> checked_;
};

TEST_F(ProgramCopiesTest, ListsOnlyNewerCopiesWithExactNames) {
  for (const char* name :
       {"Tolvaran-0.6.0", "Tolvaran-0.5.4", "Tolvaran-0.5.3", "TOLVARAN-1.0.0", "tolvaran-1.0.0", "Tolvaran-1.0",
        "Tolvaran-1.0.0.1", "Tolvaran-v1.0.0", "Tolvaran-1.0.0-beta", "Tolvaran-123456.0.0", "Tolvaran-1..0",
        "Tolvaran-", "Tolvaran-0.6.0.sig2", "Tolvaran-0.7.0.exe", "Tolvaran-02.0.0", "Tolvaran-12345.0.0"}) {
    // One byte and no signature are enough, because the listing goes by the name.
    write(name, {1});
  }
  std::filesystem::create_directory(folder_ / "Tolvaran-9.9.9");  // the kind is not looked at here
  // The order is that of text: "0.6.0" precedes "02.0.0" because a full stop sorts before a digit,
  // and "9.9.9" comes last although 12345.0.0 is the higher version. 0.5.4 and 0.5.3 are absent
  // because they are not newer than the running program.
  EXPECT_EQ(listed(), (std::vector<std::string>{"0.6.0", "02.0.0", "12345.0.0", "9.9.9"}));
}

TEST_F(ProgramCopiesTest, NothingInAFolderWithoutCopiesOrWithoutAFolder) {
  EXPECT_FALSE(find_newer_program(folder_));
  place_copy("0.5.4", pattern(10));  // the running version, even signed
  place_copy("0.5.3", pattern(10));
  // Both copies carry valid signatures, so it is their version that rules them out.
  EXPECT_FALSE(find_newer_program(folder_));
  // An absent folder gives the same empty answer as a folder without copies.
  EXPECT_FALSE(find_newer_program(folder_ / "absent"));
  EXPECT_TRUE(listed().empty());
}

TEST_F(ProgramCopiesTest, ChoosesTheNumericallyNewestVerifiedCopy) {
  place_copy("0.9.9", pattern(10));
  const auto newest = place_copy("0.10.0", pattern(20));
  const auto found = find_counting();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, "0.10.0");
  EXPECT_EQ(found->copy.path, newest);
  // The search ends at the first copy that verifies, so 0.9.9 is not checked at all.
  EXPECT_EQ(checked_, (std::vector<std::string>{"0.10.0"}));
}

TEST_F(ProgramCopiesTest, TenCopiesHashOnlyTheNewestWhenItVerifies) {
  // The versions are placed out of order, with the newest third, so following the order of
  // creation would not give the expected result.
  for (const char* version : {"0.6.3", "0.7.0", "1.0.0", "0.6.1", "0.9.0", "0.8.2", "0.6.0", "0.6.9", "0.8.10", "0.6.2"}) {
    place_copy(version, pattern(100'000));
  }
  const auto found = find_counting();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, "1.0.0");
  EXPECT_EQ(checked_, (std::vector<std::string>{"1.0.0"}));
}

// The three newest candidates each fail in their own way: 9.9.9 is a folder, 0.9.0 has no
// signature, and the one for 0.8.0 covers pattern(11) while the file holds pattern(10).
TEST_F(ProgramCopiesTest, FallsBackNewestFirstPastCopiesThatFail) {
  place_copy("0.6.0", pattern(10));
  place_copy("0.7.0", pattern(10));
  place_copy("0.9.0", pattern(10), false);                          // no ".sig2"
  place_copy("0.8.0", pattern(10), false);
  write_text("Tolvaran-0.8.0.sig2", testing::sign_v2(pattern(11), "0.8.0"));  // a signature over other bytes
  std::filesystem::create_directory(folder_ / "Tolvaran-9.9.9");
  write_text("Tolvaran-9.9.9.sig2", testing::sign_v2({}, "9.9.9"));
  const auto found = find_counting();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, "0.7.0");
  // 0.6.0 is valid too, but it is not in the record because 0.7.0 had already passed.
  EXPECT_EQ(checked_, (std::vector<std::string>{"9.9.9", "0.9.0", "0.8.0", "0.7.0"}));
}

// Both names parse to the key {1, 0, 0}, so the version cannot decide between them. The test first
// reads which one the folder lists first and expects that one, since naming a fixed winner would
// depend on the file system.
TEST_F(ProgramCopiesTest, EqualKeysKeepListingOrderAndTheirOwnText) {
  place_copy("1.0.0", pattern(10));
  place_copy("01.0.0", pattern(10));
  std::vector<std::string> listing_order;
  ProgramCopyListing listing = list_program_copies(folder_);
  while (auto version = listing.next()) listing_order.push_back(*version);
  ASSERT_EQ(listing_order.size(), 2u);
  const auto found = find_counting();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, listing_order.front());
  // The path has to use the text as listed. A name rebuilt from the key would be "Tolvaran-1.0.0"
  // for both copies and could point to the wrong one.
  EXPECT_EQ(found->copy.path, folder_ / ("Tolvaran-" + listing_order.front()));
}

TEST_F(ProgramCopiesTest, NoVerifiedCopyGivesNothingAfterTryingEach) {
  place_copy("0.6.0", pattern(10), false);
  place_copy("0.7.0", pattern(10), false);
  EXPECT_FALSE(find_counting());
  EXPECT_EQ(checked_, (std::vector<std::string>{"0.7.0", "0.6.0"}));
}

TEST(ExeDir, IsTheFolderOfTheRunningTestProgram) {
  const auto folder = find_exe_dir();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(std::filesystem::is_directory(*folder));
  // This ties the test to the name of its own executable, so renaming the test program needs a
  // change here.
  EXPECT_TRUE(std::filesystem::exists(*folder / "test_shell_copies"));
}

}  // namespace
}  // namespace tolvaran
