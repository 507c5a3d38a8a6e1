#pragma once
// Processes, and the program files they start from. A program file is opened once and then
// checked, hashed and started through that one descriptor, so that what runs is the file
// that was checked, whatever happens to its name meanwhile.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

struct stat;

namespace tolvaran {

class ProgramFile {
 public:
  // Opens `path` for reading (links followed) and refuses anything but a regular file.
  // Opening never blocks: a pipe under the name is refused, not waited on. Errors:
  // "{path}: {system text} (os error {n})" or "{path} is not a regular file."
  static Result<ProgramFile> open(const std::filesystem::path& path);

  // Reads up to out.size() bytes at `offset` without moving any shared position; 0 means
  // end of file. Errors: "{path}: {system text} (os error {n})".
  Result<std::size_t> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

  // True while the file's identity, size and modification time are as they were at open: a
  // writer that rewrites the file in place after it was hashed is caught here. The inode
  // change time is left out, because renaming another file over the name (harmless: this
  // descriptor keeps the original) changes it too.
  bool unchanged_since_open() const;

  const std::filesystem::path& path() const { return path_; }

  // The file as it was at open: device, inode, size and modification time.
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_s = 0, modified_ns = 0;
    bool operator==(const Identity&) const = default;
  };
  const Identity& identity() const { return identity_; }

  // Replaces the running process with this program (same process id, terminal and parent),
  // with argv[0] the program's path text followed by `arguments`; the signal mask and
  // dispositions are reset. Returns only on failure: "{system text} (os error {n})".
  Result<void> replace_current_process(std::span<const std::string> arguments) const;

  ProgramFile(ProgramFile&& other) noexcept;
  ProgramFile& operator=(ProgramFile&& other) noexcept;
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;
  ~ProgramFile();

 private:
  static Identity identity_of(const struct stat& info);
  ProgramFile(int fd, std::filesystem::path path, Identity identity)
      : fd_(fd), path_(std::move(path)), identity_(identity) {}

  friend class ChildProcess;
  int fd_ = -1;
  std::filesystem::path path_;
  Identity identity_;
};

// A started child process. Dropping it without waiting leaves the child running on its own.
class ChildProcess {
 public:
  // Starts `program` as a new process from its open descriptor, never by name. argv[0] is
  // the program's path text, followed by `arguments` exactly as given. The child inherits
  // the standard streams, the environment and the working folder; signal dispositions and
  // mask are reset to the defaults. A failure to start (including a file without execute
  // permission) is an error "{system text} (os error {n})".
  static Result<ChildProcess> start(const ProgramFile& program, std::span<const std::string> arguments);

  // Waits for the child to end; gives its exit code, or 128 + the signal number when a
  // signal ended it (always non-zero). Errors: "{system text} (os error {n})".
  Result<int> wait();

  int id() const { return pid_; }

 private:
  explicit ChildProcess(int pid) : pid_(pid) {}
  int pid_ = -1;
};

// Starts the program `name`, looked up on PATH, with `arguments`, without a shell and without
// waiting; its standard input, output and errors are /dev/null, so that nothing it says reaches
// this program's console. A background thread collects it when it ends and calls `ended` there
// with its exit code (128 + the signal number when a signal ended it). Errors, when it cannot be
// started or watched: "{system text} (os error {n})"; `ended` is then never called.
Result<void> start_detached_command(const std::string& name, std::span<const std::string> arguments,
                                    std::function<void(int exit_code)> ended);

// A write past the process's file-size limit then fails with an error (EFBIG), and a write to a
// pipe or socket whose reader has gone with EPIPE, that the writer handles, instead of a signal
// (SIGXFSZ, SIGPIPE) ending the whole program. Programs started later get the default
// dispositions back.
void ignore_write_failure_signals();

// The running executable's full path, as the system reports it. Errors carry the system's text.
Result<std::filesystem::path> current_executable_path();

}  // namespace tolvaran
