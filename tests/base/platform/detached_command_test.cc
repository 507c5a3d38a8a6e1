// A command started without waiting (the browser opener): nothing it prints reaches this
// program's streams, and its end, with its exit code, is reported on a thread of its own.
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <chrono>
#include <future>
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

// This program ignores the signals of failed writes; a command it starts gets them back, so
// that a command writing into a closed pipe ends as it would anywhere else.
TEST(DetachedCommandTest, ACommandGetsTheSignalsThisProgramIgnoresBack) {
  ignore_write_failure_signals();
  for (const auto& [name, number] : {std::pair{"PIPE", 13}, std::pair{"XFSZ", 25}}) {
    SCOPED_TRACE(name);
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> exit_code = ended->get_future();
    const std::vector<std::string> arguments = {"-c", fmt::format("kill -{} $$; exit 7", name)};
    const Result<void> started =
        start_detached_command("sh", arguments, [ended](int code) { ended->set_value(code); });
    ASSERT_TRUE(started) << started.error().message;
    ASSERT_EQ(exit_code.wait_for(testing::kGenerousDeadline), std::future_status::ready);
    EXPECT_EQ(exit_code.get(), 128 + number);
  }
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
