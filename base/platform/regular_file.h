#pragma once
// Opening a file that must be a plain file on disk, inside base/platform. A pipe, a device or
// a folder under a file's name must never hold the program up or be read as data: a pipe's
// open would wait for a writer, and a device such as /dev/zero never ends.
#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "base/platform/unique_fd.h"

namespace tolvaran::platform {

// Error number of a name that is there but is not a regular file.
inline constexpr int kNotRegularFile = -1;

// The words for kNotRegularFile, else the system's text.
std::string regular_file_error_text(int error_number);

struct RegularFile {
  UniqueFd fd;
  struct stat info;
};

// Opens `path` read-only (links followed) in blocking mode, refusing anything but a regular
// file with kNotRegularFile. The name is checked before the open, so a device is never opened,
// and the open descriptor again, so a name swapped in between is still caught; the open itself
// never waits. Errors: an errno value or kNotRegularFile.
std::expected<RegularFile, int> open_regular_file(const std::filesystem::path& path);

// The whole of the file that open_regular_file opens, read to its end whatever size it claims.
// Errors: those of open_regular_file, a read's errno, or EFBIG when it holds more than `max_bytes`.
std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::filesystem::path& path,
                                                                std::uint64_t max_bytes);

}  // namespace tolvaran::platform
