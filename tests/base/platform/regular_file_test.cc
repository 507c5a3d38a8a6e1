// Files opened as data are regular files: a pipe, folder or device under the name is refused at
// once, by every way of opening, instead of waiting for a writer or reading without end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "base/platform/files.h"
#include "base/platform/mapped_file.h"
#include "base/platform/process.h"
#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using namespace std::chrono_literals;
using RegularFileTest = testing::TempFolderTest;

constexpr std::string_view kNotRegular = "not a regular file (a folder, pipe or device)";

// Opens the pipe for writing now and then while the test runs, so that an open that waits for a
// writer comes back (late, which the test sees) instead of hanging the test program.
class PipeUnblocker {
 public:
  explicit PipeUnblocker(std::filesystem::path pipe)
      : thread_([this, pipe = std::move(pipe)] {
          while (!done_) {
            std::this_thread::sleep_for(50ms);
            if (std::chrono::steady_clock::now() - start_ < 3s) continue;
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
          }
        }) {}
  ~PipeUnblocker() {
    done_ = true;
    thread_.join();
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(RegularFileTest, EveryOpenerRefusesWhatIsNotARegularFile) {
  const auto pipe = folder_ / "pipe.qem";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto folder = folder_ / "folder.qem";
  std::filesystem::create_directory(folder);
  const auto linked_device = folder_ / "zero.qem";
  std::filesystem::create_symlink("/dev/zero", linked_device);
  const PipeUnblocker unblocker(pipe);

  const struct {
    const char* kind;
    std::filesystem::path path;
  } cases[] = {
      {"pipe", pipe},
      {"folder", folder},
      {"device", "/dev/null"},
      {"link to a device", linked_device},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto started = std::chrono::steady_clock::now();

    auto mapped = MappedFile::open(c.path);
    ASSERT_FALSE(mapped.has_value());
    EXPECT_EQ(mapped.error().message, "open " + c.path.string() + ": " + std::string(kNotRegular));

    auto whole = read_whole_file(c.path);
    ASSERT_FALSE(whole.has_value());
    EXPECT_EQ(whole.error().message, c.path.string() + ": " + std::string(kNotRegular));

    auto reader = ReadFile::open(c.path);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().message, kNotRegular);

    auto program = ProgramFile::open(c.path);
    ASSERT_FALSE(program.has_value());
    EXPECT_EQ(program.error().message, c.path.string() + " is not a regular file.");

    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "an open waited";
  }
}

}  // namespace
}  // namespace tolvaran
