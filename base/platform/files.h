#pragma once
// Plain file access: sequential reads, sizes, whole-file reads and atomic replacement.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolvaran {

// The operating system's text for an error number.
std::string system_error_text(int error_number);

// A file open for sequential reading; closed when dropped. Errors carry the system's text only.
class ReadFile {
 public:
  // Only a regular file is opened, and opening never waits: a pipe, device or folder under the
  // name is refused with "not a regular file (a folder, pipe or device)".
  static Result<ReadFile> open(const std::filesystem::path& path);
  // Reads up to out.size() bytes; 0 means end of file.
  Result<std::size_t> read(std::span<std::uint8_t> out);

  ReadFile(ReadFile&& other) noexcept;
  ReadFile& operator=(ReadFile&& other) noexcept;
  ReadFile(const ReadFile&) = delete;
  ~ReadFile();

 private:
  explicit ReadFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Size of the file as the file system reports it; the error carries the system's text.
Result<std::uint64_t> read_file_size(const std::filesystem::path& path);

inline constexpr std::uint64_t kNoFileSizeLimit = UINT64_MAX;

// The whole of a regular file (as ReadFile::open opens it), refused when it holds more than
// `max_bytes`. Errors: "{path}: {system text}", "{path}: not a regular file (...)" or
// "{path}: larger than {max_bytes} bytes".
Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                  std::uint64_t max_bytes = kNoFileSizeLimit);

// Writes `bytes` to a unique temporary file beside `path`, flushes it and renames it over
// `path`. A file already at `path` passes its permission bits on to the new one. On failure
// the temporary file is removed and `path` is untouched. Errors: "{path}: {system text}".
Result<void> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The name that `path` finally stands for: symbolic links are followed, a relative target
// read from the link's own folder, until a name that is not a link (which may not exist).
// Errors: "{path}: {system text}" (a loop of links among them).
Result<std::filesystem::path> final_link_target(const std::filesystem::path& path);

// True when a file exists at `path` (links followed) and must not be changed: no write
// permission bit is set, or this process is not allowed to write it.
bool is_read_only_file(const std::filesystem::path& path);

}  // namespace tolvaran
