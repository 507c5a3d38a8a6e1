#include "base/platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/platform/regular_file.h"
#include "base/platform/unique_fd.h"

extern char** environ;

namespace tolvaran {
namespace {

std::string os_error_text(int error_number) {
  return fmt::format("{} (os error {})", system_error_text(error_number), error_number);
}

std::unexpected<Error> fail_os(int error_number) { return fail(os_error_text(error_number)); }

std::unexpected<Error> fail_os(const std::filesystem::path& path, int error_number) {
  return fail(fmt::format("{}: {}", path.string(), os_error_text(error_number)));
}

// Writes the whole value or nothing useful; the child has nothing better to do on failure.
void write_error_number(int fd, int error_number) {
  while (::write(fd, &error_number, sizeof error_number) < 0 && errno == EINTR) {
  }
}

// Async-signal-safe: used between fork and exec too.
void reset_signals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);  // KILL and STOP refuse; harmless
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The argument vector of a program: its path text, then the arguments; `texts` owns the bytes.
std::vector<char*> argument_vector(std::vector<std::string>& texts, const std::string& program,
                                   std::span<const std::string> arguments) {
  texts.clear();
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs in the child between fork and exec: only async-signal-safe calls from here on.
[[noreturn]] void exec_in_child(int program_fd, int report_fd, char* const* argv) {
  reset_signals();
  ::fexecve(program_fd, argv, environ);
  write_error_number(report_fd, errno);
  ::_exit(127);
}

// The exit code of a wait status, or 128 + the signal number when a signal ended the process.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;  // not reachable without WUNTRACED; still a non-zero end
}

}  // namespace

ProgramFile::Identity ProgramFile::identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

Result<ProgramFile> ProgramFile::open(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) {
    if (opened.error() == platform::kNotRegularFile) return fail(fmt::format("{} is not a regular file.", path.string()));
    return fail_os(path, opened.error());
  }
  return ProgramFile(opened->fd.release(), path, identity_of(opened->info));
}

Result<std::size_t> ProgramFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  for (;;) {
    const ssize_t n = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail_os(path_, errno);
  }
}

bool ProgramFile::unchanged_since_open() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return false;
  return identity_of(info) == identity_;
}

ProgramFile::ProgramFile(ProgramFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), identity_(other.identity_) {}

ProgramFile& ProgramFile::operator=(ProgramFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    identity_ = other.identity_;
  }
  return *this;
}

ProgramFile::~ProgramFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<ChildProcess> ChildProcess::start(const ProgramFile& program, std::span<const std::string> arguments) {
  // Everything the child needs is built before fork: the child may not allocate.
  std::vector<std::string> texts;
  std::vector<char*> argv = argument_vector(texts, program.path().string(), arguments);

  // The child reports a failed exec through this pipe; a successful exec closes it empty.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail_os(errno);
  platform::UniqueFd report_read(ends[0]);
  platform::UniqueFd report_write(ends[1]);

  const pid_t pid = ::fork();
  if (pid < 0) return fail_os(errno);
  if (pid == 0) exec_in_child(program.fd_, report_write.get(), argv.data());
  report_write.reset();

  int child_error = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return ChildProcess(pid);

  // The exec failed (or the report could not be read): collect the child and say why.
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return fail_os(n == static_cast<ssize_t>(sizeof child_error) ? child_error : EIO);
}

Result<int> ChildProcess::wait() {
  int status = 0;
  for (;;) {
    if (::waitpid(pid_, &status, 0) >= 0) break;
    if (errno != EINTR) return fail_os(errno);
  }
  return exit_code_of(status);
}

Result<void> ProgramFile::replace_current_process(std::span<const std::string> arguments) const {
  std::vector<std::string> texts;
  std::vector<char*> argv = argument_vector(texts, path_.string(), arguments);
  // The program descriptor itself is close-on-exec, so fexecve of a script would fail; the
  // copies are executables.
  reset_signals();
  ::fexecve(fd_, argv.data(), environ);
  return fail_os(errno);
}

Result<void> start_detached_command(const std::string& name, std::span<const std::string> arguments,
                                    std::function<void(int exit_code)> ended) {
  std::vector<std::string> texts;
  std::vector<char*> argv = argument_vector(texts, name, arguments);
  // The signals this program ignores (SIGXFSZ, SIGPIPE) would stay ignored in the command; give
  // them back.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGXFSZ);
  ::sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t streams;
  ::posix_spawn_file_actions_init(&streams);
  ::posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, name.c_str(), &streams, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&streams);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) return fail_os(error);
  try {
    std::thread([pid, ended = std::move(ended)] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return;  // collected elsewhere: its end is not known here
      }
      if (ended) ended(exit_code_of(status));
    }).detach();
  } catch (const std::system_error& failure) {
    return fail_os(failure.code().value());  // the command runs on; nothing collects it
  }
  return {};
}

void ignore_write_failure_signals() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

Result<std::filesystem::path> current_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(error.message());
  return path;
}

}  // namespace tolvaran
