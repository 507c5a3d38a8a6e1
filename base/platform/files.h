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

// Errors: "{path}: {system text}".
Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path);

// Writes `bytes` to a unique temporary file beside `path`, flushes it and renames it over
// `path`. On failure the temporary file is removed and `path` is untouched.
Result<void> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tolvaran
