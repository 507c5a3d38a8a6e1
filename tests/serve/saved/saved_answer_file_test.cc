// Where a saved answer goes: its name, its numbered copies, its folder, and what is left when
// writing fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/platform/files.h"
#include "src/serve/saved_answers.h"
#include "tests/serve/saved/saved_fixture.h"

namespace tolvaran::testing {
namespace {

// The rows pin the rules that decide a stem: small words go, case is folded also for É, at most
// eight words are taken, and a question that leaves nothing becomes "answer". A stem equal to a
// reserved device name such as con, nul or lpt1 gets "answer-" in front, while com, com10 and comx
// are not such names and stay as they are.
TEST(SavedAnswerFileStem, FollowsTheQuestionsWords) {
  // At 80 bytes this word exceeds the 70-byte limit alone. It ends the stem where it stands
  // instead of being skipped: before "tea" it leaves nothing, so the fallback is used, and after
  // "tea" the later "coffee" is not picked up.
  const std::string long_word(80, 'q');
  const struct {
    std::string question;
    std::string stem;
  } cases[] = {
      {"What are the benefits of turmeric?", "benefits-turmeric"},
      {"What is vitamin B12?", "vitamin-b12"},
      {"Café au lait?", "café-au-lait"},
      {"ÉCOLE", "école"},
      {"what is it", "answer"},
      {"", "answer"},
      {long_word + " tea", "answer"},
      {"tea " + long_word + " coffee", "tea"},
      {"one two three four five six seven eight nine ten", "one-two-three-four-five-six-seven-eight"},
      {"The ginger_root/B-12 (tea)", "ginger-root-b-12-tea"},
      {"Con?", "answer-con"},
      {"nul", "answer-nul"},
      {"LPT1", "answer-lpt1"},
      {"com", "com"},
      {"com10", "com10"},
      {"comx", "comx"},
      // 35 + 35 bytes fill the 70 exactly (the hyphen is not counted); one byte more stops.
      {std::string(35, 'a') + " " + std::string(35, 'b'), std::string(35, 'a') + "-" + std::string(35, 'b')},
      {std::string(35, 'a') + " " + std::string(36, 'b') + " c", std::string(35, 'a')},
      {std::string(70, 'x'), std::string(70, 'x')},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed question tells which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(saved_answer_file_stem(c.question), c.stem) << c.question;
}

TEST_F(SavedAnswerTest, SavingAgainNumbersTheCopiesAndKeepsTheFirst) {
  const std::string question = "What are the benefits of turmeric?";
  auto first = save_answer(kb_, question, "first", saved_);
  ASSERT_TRUE(first) << first.error().message;
  // Read before the later saves, so that the comparison further down would notice a second save
  // writing over the first file.
  const std::string first_text = read_text(*first);
  auto second = save_answer(kb_, question, "second", saved_);
  auto third = save_answer(kb_, question, "third", saved_);
  ASSERT_TRUE(second && third);
  EXPECT_EQ(*first, saved_ / "benefits-turmeric.txt");
  EXPECT_EQ(*second, saved_ / "benefits-turmeric-2.txt");
  EXPECT_EQ(*third, saved_ / "benefits-turmeric-3.txt");
  EXPECT_EQ(read_text(*first), first_text);
  // The third file must carry its own time text, which shows that the copy was written anew and
  // not duplicated from the first.
  EXPECT_NE(read_text(*third).find("Saved third from"), std::string::npos);
}

TEST_F(SavedAnswerTest, ALinkOfTheNameIsPassedOverNotFollowed) {
  std::filesystem::create_directories(saved_);
  const auto outside = folder_ / "outside.txt";
  // The link dangles, since its target is never created. A check that follows links would take the
  // name for free, and writing through it would then create outside.txt.
  std::filesystem::create_symlink(outside, saved_ / "benefits-turmeric.txt");
  // The word "of" is dropped, so this question gives the very name that the link occupies.
  auto path = save_answer(kb_, "benefits of turmeric", "", saved_);
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, saved_ / "benefits-turmeric-2.txt");
  EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(SavedAnswerTest, GivesUpAfterTheLastNumber) {
  std::filesystem::create_directories(saved_);
  std::ofstream(saved_ / "answer.txt");
  // Together with answer.txt this takes 9999 names. Each temporary stream creates an empty file
  // and closes it at the end of its statement, so no descriptors pile up.
  for (int n = 2; n <= 9999; ++n) std::ofstream(saved_ / ("answer-" + std::to_string(n) + ".txt"));
  auto path = save_answer(kb_, "what is it", "", saved_);
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().message, "too many saved copies of this answer");
  EXPECT_FALSE(std::filesystem::exists(saved_ / "answer-10000.txt"));
}

TEST_F(SavedAnswerTest, CreatesMissingFoldersAndReportsOneThatCannotBe) {
  // Three levels are missing here. The second half needs saved_ itself to be still absent, which
  // is why the first half saves elsewhere.
  const auto nested = folder_ / "a" / "b" / "Saved Answers";
  auto path = save_answer(kb_, "turmeric", "", nested);
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, nested / "turmeric.txt");

  // A regular file now has the folder's name, so creating the folder must fail.
  std::ofstream(saved_) << "in the way";
  auto blocked = save_answer(kb_, "turmeric", "", saved_);
  ASSERT_FALSE(blocked);
  const std::string& message = blocked.error().message;
  EXPECT_TRUE(message.starts_with("The folder " + saved_.string() + " could not be created (")) << message;
  EXPECT_TRUE(message.ends_with("). Tolvaran may be in a folder it is not allowed to write to.")) << message;
  // An empty reason would give "created ()." and still pass both checks above; this one demands
  // some text between the parentheses.
  EXPECT_FALSE(message.ends_with("(). Tolvaran may be in a folder it is not allowed to write to.")) << message;
}

// A file-size limit makes the write stop part-way; with SIGXFSZ ignored the system reports
// EFBIG instead of ending the process. The limit is set in a child process only.
TEST_F(SavedAnswerTest, AFileWhoseWriteFailsIsRemoved) {
  // Worked out in the parent before the limit exists; the child compares its error with this text
  // exactly.
  const std::filesystem::path target = saved_ / "benefits-turmeric.txt";
  const std::string expected = "could not write " + target.string() + ": " + system_error_text(EFBIG);
  // Only the soft limit is lowered, so the child can raise it again. At 64 bytes the write stops
  // inside the header: the question line takes 36 bytes with its CR LF and the 72-character rule
  // after it passes the limit.
  EXPECT_EXIT(
      {
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 64;
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        auto saved = save_answer(kb_, "What are the benefits of turmeric?", "now", saved_);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        if (saved || saved.error().message != expected) {
          std::cerr << (saved ? "saved " + saved->string() : saved.error().message);
          // _Exit skips destructors, so the child does not tear down the fixture it shares with
          // the parent. The separate codes 1 and 2 tell a wrong result from a leftover file.
          std::_Exit(1);
        }
        if (!std::filesystem::is_empty(saved_)) {
          std::cerr << "the partly written file was left behind";
          std::_Exit(2);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvaran::testing
