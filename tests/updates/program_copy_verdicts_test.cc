// The updates report's verdict on a downloaded program copy: hashed once, and again only when
// the copy or its signature file changed.
#include "src/updates/program_copy_verdicts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#include "src/shell/program_signature.h"
#include "tests/shell/copies/copy_fixture.h"
#include "tests/support/wait_until.h"

namespace tolvaran::testing {
namespace {

using ProgramCopyVerdictsTest = CopyFolderTest;

using CopyAnswer = Result<std::optional<std::filesystem::path>>;

// Asks for copy 9.0.1 from `count` threads at once, each counted in `entered` as it starts; no
// call may throw. The answers in caller order.
std::vector<CopyAnswer> ask_at_once(const ProgramCopyVerdicts& verdicts, const std::filesystem::path& folder,
                                    int count, std::atomic<int>& entered) {
  std::vector<CopyAnswer> answers(static_cast<std::size_t>(count), std::nullopt);
  std::atomic<int> thrown{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < count; ++c)
    callers.emplace_back([&, c] {
      ++entered;
      try {
        answers[static_cast<std::size_t>(c)] = verdicts.verified_copy(folder, "9.0.1");
      } catch (...) {
        ++thrown;
      }
    });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(thrown, 0);
  return answers;
}

// How many answers are the failure of a call that ran out of memory; every other answer is the
// copy, from a caller that came after the failure and hashed again or shared that hash.
int count_failures(const std::vector<CopyAnswer>& answers, const std::filesystem::path& copy) {
  int failed = 0;
  for (const CopyAnswer& answer : answers) {
    if (!answer) {
      ++failed;
      EXPECT_EQ(answer.error().message, copy.filename().string() + " could not be checked: there was not enough memory");
    } else {
      EXPECT_EQ(*answer, copy);
    }
  }
  return failed;
}

TEST_F(ProgramCopyVerdictsTest, ACopyIsHashedOnceUntilItOrItsSignatureChanges) {
  int hashed = 0;
  const ProgramCopyVerdicts verdicts([&](const ProgramFile& file, std::string_view version, std::string_view text) {
    ++hashed;
    return verify_program_signature_v2(file, version, text);
  });
  const auto ready = [&] { return verdicts.verified_copy(folder_, "9.0.1").value(); };
  // Sets the copy's modification time apart from any earlier one: a rewrite within the
  // clock's tick would otherwise keep it.
  int tick = 0;
  const auto touch = [&](const std::filesystem::path& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++tick));
  };

  EXPECT_EQ(ready(), std::nullopt);  // no copy: nothing to hash
  EXPECT_EQ(hashed, 0);

  const std::filesystem::path copy = place_copy("9.0.1", pattern(300'000));
  for (int call = 0; call < 5; ++call) EXPECT_EQ(ready(), copy) << call;
  EXPECT_EQ(hashed, 1);

  // Rewritten in place, same size: another modification time, hashed again and refused.
  std::vector<std::uint8_t> tampered = pattern(300'000);
  tampered[1000] ^= 1;
  write(copy.filename(), tampered);
  touch(copy);
  EXPECT_EQ(ready(), std::nullopt);
  EXPECT_EQ(ready(), std::nullopt);  // the refusal is remembered too
  EXPECT_EQ(hashed, 2);

  // A new signature for the changed bytes: the signature text differs, so it is hashed again.
  write_text(copy.filename().string() + ".sig2", sign_v2(tampered, "9.0.1"));
  EXPECT_EQ(ready(), copy);
  EXPECT_EQ(ready(), copy);
  EXPECT_EQ(hashed, 3);

  // Another file renamed over the name: another inode.
  const std::filesystem::path other = place_copy("9.0.2", tampered, false);
  std::filesystem::rename(other, copy);
  EXPECT_EQ(ready(), copy);
  EXPECT_EQ(hashed, 4);

  // Another version is another copy.
  place_copy("9.1.0", pattern(10));
  EXPECT_TRUE(verdicts.verified_copy(folder_, "9.1.0").value().has_value());
  EXPECT_EQ(hashed, 5);
}

// Callers that ask at once share one hash of the copy as they found it, also when the copy
// changes under every hash (another process keeps rewriting it): no state of the copy is
// hashed twice, and a copy changed while it was hashed is never reported as verified.
TEST_F(ProgramCopyVerdictsTest, CallersAtOnceShareOneHashOfEachStateOfTheCopy) {
  constexpr int kCallers = 8;
  for (const bool rewritten_while_hashed : {false, true}) {
    SCOPED_TRACE(rewritten_while_hashed ? "rewritten while hashed" : "left alone");
    const std::filesystem::path copy = place_copy("9.0.1", pattern(300'000));
    std::atomic<int> entered{0};
    std::atomic<bool> first_hash{true};
    std::mutex hashed_lock;
    std::map<std::pair<std::int64_t, std::int64_t>, int> hashes_of_state;  // by modification time
    int tick = 0;
    const ProgramCopyVerdicts verdicts([&](const ProgramFile& file, std::string_view version, std::string_view text) {
      // The first hash lasts until every caller has asked, so that they all find it under way.
      if (first_hash.exchange(false)) {
        EXPECT_TRUE(wait_until([&] { return entered == kCallers; }));
      }
      const bool verified = verify_program_signature_v2(file, version, text);
      std::lock_guard guard(hashed_lock);
      ++hashes_of_state[{file.identity().modified_s, file.identity().modified_ns}];
      if (rewritten_while_hashed)
        std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++tick));
      return verified;
    });

    std::vector<std::optional<std::filesystem::path>> answers(kCallers);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
      callers.emplace_back([&, c] {
        ++entered;
        answers[c] = verdicts.verified_copy(folder_, "9.0.1").value();
      });
    for (auto& caller : callers) caller.join();

    for (const auto& [state, hashes] : hashes_of_state) EXPECT_EQ(hashes, 1) << state.first << "." << state.second;
    if (!rewritten_while_hashed) {
      EXPECT_EQ(hashes_of_state.size(), 1u);
    }
    for (const auto& answer : answers)
      EXPECT_EQ(answer, rewritten_while_hashed ? std::nullopt : std::optional(copy));
  }
}

// A hash that throws (a read error, no memory) answers the callers that waited for it with the
// failure, keeps no verdict and leaves nothing under way: the next call hashes again.
TEST_F(ProgramCopyVerdictsTest, AHashThatFailsAnswersItsCallersAndTheNextCallHashesAgain) {
  constexpr int kCallers = 8;
  const std::filesystem::path copy = place_copy("9.0.1", pattern(300'000));
  std::atomic<int> entered{0};
  std::atomic<int> hashed{0};
  const ProgramCopyVerdicts verdicts([&](const ProgramFile& file, std::string_view version, std::string_view text) {
    if (hashed++ == 0) {
      // The failing hash lasts until every caller has asked, so that they find it under way.
      EXPECT_TRUE(wait_until([&] { return entered == kCallers; }));
      throw std::bad_alloc();
    }
    return verify_program_signature_v2(file, version, text);
  });

  EXPECT_GE(count_failures(ask_at_once(verdicts, folder_, kCallers, entered), copy), 1);
  // One more hash in all, by a caller that came after the failure or by the next call; its
  // verdict is kept.
  for (int call = 0; call < 3; ++call) {
    const auto answer = verdicts.verified_copy(folder_, "9.0.1");
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(*answer, copy);
  }
  EXPECT_EQ(hashed, 2);
}

// Keeping the verdict of a hash takes memory too. When that fails, every caller that waited for
// the hash gets the failure (never a broken promise, nor a verdict that was not kept), the hash
// is no longer under way, and the next call hashes again and keeps its verdict.
TEST_F(ProgramCopyVerdictsTest, AVerdictThatCannotBeKeptAnswersItsCallersAndTheNextCallHashesAgain) {
  constexpr int kCallers = 8;
  const std::filesystem::path copy = place_copy("9.0.1", pattern(300'000));
  std::atomic<int> entered{0}, hashed{0}, kept{0};
  const ProgramCopyVerdicts* checked_by = nullptr;
  const ProgramCopyVerdicts verdicts(
      [&](const ProgramFile& file, std::string_view version, std::string_view text) {
        // The first hash lasts until every other caller waits for it.
        if (hashed++ == 0) {
          EXPECT_TRUE(wait_until([&] { return checked_by->callers_waiting() == kCallers - 1; }))
              << checked_by->callers_waiting();
        }
        return verify_program_signature_v2(file, version, text);
      },
      [&] {
        if (kept++ == 0) throw std::bad_alloc();
      });
  checked_by = &verdicts;

  EXPECT_EQ(count_failures(ask_at_once(verdicts, folder_, kCallers, entered), copy), kCallers);
  EXPECT_EQ(hashed, 1);
  EXPECT_EQ(verdicts.callers_waiting(), 0u);
  for (int call = 0; call < 3; ++call) {
    const auto answer = verdicts.verified_copy(folder_, "9.0.1");
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(*answer, copy);
  }
  EXPECT_EQ(hashed, 2);  // once more in all, and that verdict kept
}

}  // namespace
}  // namespace tolvaran::testing
