// A read past the end of a mapped file that another program cut short: the process ends with
// the chosen status and one line naming the file, instead of dying silently of SIGBUS.
#include "base/platform/mapping_fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstdlib>

#include "base/platform/mapped_file.h"
#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using MappingFaultDeathTest = testing::TempFolderTest;

TEST_F(MappingFaultDeathTest, ReadOfAFileCutShortEndsWithOneLineNamingIt) {
  const auto other = write("other.qem", pattern(2 * 4096));
  const auto path = folder_ / "module.qem";
  const auto cut_then_read = [&](std::size_t keep, std::size_t at) {
    write("module.qem", pattern(3 * 4096 + 100));
    if (!install_mapping_fault_handler("error: ", " changed under the program\n", 74)) std::exit(3);
    auto kept_open = MappedFile::open(other);  // another mapping, not the one that faults
    auto mapped = MappedFile::open(path);
    if (!kept_open || !mapped) std::exit(4);
    std::filesystem::resize_file(path, keep);
    const volatile std::uint8_t* byte = (*mapped)->bytes().data() + at;
    std::exit(*byte == 0xFF ? 5 : 6);  // not reached: the read faults
  };
  // Cut to nothing, and cut mid-file with a read on a page past the new end.
  EXPECT_EXIT(cut_then_read(0, 0), ::testing::ExitedWithCode(74),
              ::testing::HasSubstr("error: " + path.string() + " changed under the program\n"));
  EXPECT_EXIT(cut_then_read(4096, 2 * 4096 + 7), ::testing::ExitedWithCode(74),
              ::testing::HasSubstr("error: " + path.string() + " changed under the program\n"));
}

TEST_F(MappingFaultDeathTest, LineShowsAFileNameWithoutItsControlCharacters) {
  // A name that would set the terminal's title and clear its screen.
  const auto path = write("evil\x1b]0;PWNED\x07\x1b[2J.qem", pattern(2 * 4096));
  const auto cut_then_read = [&] {
    if (!install_mapping_fault_handler("error: ", " changed under the program\n", 74)) std::exit(3);
    auto mapped = MappedFile::open(path);
    if (!mapped) std::exit(4);
    std::filesystem::resize_file(path, 0);
    const volatile std::uint8_t* byte = (*mapped)->bytes().data();
    std::exit(*byte == 0xFF ? 5 : 6);  // not reached: the read faults
  };
  const std::string shown = (folder_ / "evil]0;PWNED[2J.qem").string();
  EXPECT_EXIT(cut_then_read(), ::testing::ExitedWithCode(74),
              ::testing::AllOf(::testing::HasSubstr("error: " + shown + " changed under the program\n"),
                               ::testing::Not(::testing::HasSubstr("\x1b")),
                               ::testing::Not(::testing::HasSubstr("\x07"))));
}

// Standard error is a pipe that nobody reads, and full: the line cannot go out, and the
// process still ends at once with the status, instead of waiting for a reader for ever.
TEST_F(MappingFaultDeathTest, AFullStandardErrorDoesNotKeepTheProcessFromEnding) {
  const auto path = write("module.qem", pattern(2 * 4096));
  const auto cut_then_read = [&] {
    int ends[2];
    if (::pipe(ends) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0) std::exit(3);
    const int flags = ::fcntl(ends[1], F_GETFL);
    ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    const char filler[4096] = {};
    while (::write(ends[1], filler, sizeof filler) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, flags);  // blocking again, as a standard error usually is
    ::alarm(60);                       // a handler that waits on the pipe ends by SIGALRM instead
    if (!install_mapping_fault_handler("error: ", " changed under the program\n", 74)) std::exit(4);
    auto mapped = MappedFile::open(path);
    if (!mapped) std::exit(5);
    std::filesystem::resize_file(path, 0);
    const volatile std::uint8_t* byte = (*mapped)->bytes().data();
    std::exit(*byte == 0xFF ? 6 : 7);  // not reached: the read faults
  };
  EXPECT_EXIT(cut_then_read(), ::testing::ExitedWithCode(74), "");
}

TEST(MappingFaultTable, EntriesAreReusedOnceForgotten) {
  // Far more ranges than the table holds, one after another: each is forgotten before the
  // next, so every one gets an entry.
  for (int i = 0; i < 5000; ++i) {
    const int entry = remember_mapped_range(reinterpret_cast<const void*>(0x10000 + i * 4096), 4096, "f.qem");
    ASSERT_GE(entry, 0) << i;
    forget_mapped_range(entry);
  }
  EXPECT_EQ(remember_mapped_range(nullptr, 0, "empty"), -1);
}

}  // namespace
}  // namespace tolvaran
