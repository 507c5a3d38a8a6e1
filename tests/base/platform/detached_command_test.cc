// A command started without waiting (the browser opener): nothing it prints reaches this
// program's streams, and its end, with its exit code, is reported on a thread of its own.
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/platform/process.h"
#include "tests/support/wait_until.h"

namespace tolvaran {
namespace {

TEST(DetachedCommandTest, ItsOutputGoesNowhereAndItsExitCodeIsReported) {
  const struct {
    const char* script;
    int exit_code;
  } cases[] = {
      {"echo junk from the command; echo more junk >&2; exit 3", 3},
      {"echo junk from the command; exit 0", 0},
      {"kill -TERM $$", 128 + 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> exit_code = ended->get_future();
    const std::vector<std::string> arguments = {"-c", c.script};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const Result<void> started =
        start_detached_command("sh", arguments, [ended](int code) { ended->set_value(code); });
    const bool reported = started && exit_code.wait_for(testing::kGenerousDeadline) == std::future_status::ready;
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << started.error().message;
    ASSERT_TRUE(reported);
    EXPECT_EQ(exit_code.get(), c.exit_code);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
  }
}

// The dispositions of some signals, put back as they were when it goes, so that the tests
// after the one that changed them find them as the test program set them.
class SavedDispositions {
 public:
  explicit SavedDispositions(std::initializer_list<int> signals) {
    for (int signal : signals) {
      struct sigaction disposition {};
      if (::sigaction(signal, nullptr, &disposition) == 0) saved_.emplace_back(signal, disposition);
    }
  }
  SavedDispositions(const SavedDispositions&) = delete;
  SavedDispositions& operator=(const SavedDispositions&) = delete;
  ~SavedDispositions() {
    for (const auto& [signal, disposition] : saved_) ::sigaction(signal, &disposition, nullptr);
  }

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
};

bool is_ignored(int signal) {
  struct sigaction disposition {};
  return ::sigaction(signal, nullptr, &disposition) == 0 && disposition.sa_handler == SIG_IGN;
}

// This program ignores the signals of failed writes; a command it starts gets them back, so
// that a command writing into a closed pipe ends as it would anywhere else.
TEST(DetachedCommandTest, ACommandGetsTheSignalsThisProgramIgnoresBack) {
  const struct {
    const char* name;  // as the shell's kill names it
    int number;
  } signals[] = {{"PIPE", SIGPIPE}, {"XFSZ", SIGXFSZ}};
  const bool ignored_before[] = {is_ignored(SIGPIPE), is_ignored(SIGXFSZ)};
  {
    const SavedDispositions saved({SIGPIPE, SIGXFSZ});
    ignore_write_failure_signals();
    for (const auto& [name, number] : signals) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(is_ignored(number));
      auto ended = std::make_shared<std::promise<int>>();
      std::future<int> exit_code = ended->get_future();
      // Ignored, the signal would leave the shell to its exit code of 7.
      const std::vector<std::string> arguments = {"-c", fmt::format("kill -{} $$; exit 7", name)};
      const Result<void> started =
          start_detached_command("sh", arguments, [ended](int code) { ended->set_value(code); });
      ASSERT_TRUE(started) << started.error().message;
      ASSERT_EQ(exit_code.wait_for(testing::kGenerousDeadline), std::future_status::ready);
      EXPECT_EQ(exit_code.get(), 128 + number);
    }
  }
  EXPECT_EQ(is_ignored(SIGPIPE), ignored_before[0]);
  EXPECT_EQ(is_ignored(SIGXFSZ), ignored_before[1]);
}

TEST(DetachedCommandTest, ACommandThatIsNotThereIsAnErrorAndNeverEnds) {
  bool called = false;
  const std::vector<std::string> arguments = {"http://127.0.0.1:8080/"};
  const Result<void> started =
      start_detached_command("tolvaran-no-such-opener", arguments, [&called](int) { called = true; });
  ASSERT_FALSE(started);
  EXPECT_THAT(started.error().message, ::testing::HasSubstr("os error 2"));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tolvaran
