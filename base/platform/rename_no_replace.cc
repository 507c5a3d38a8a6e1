/*
 * Moves a file with one renameat2 call, whose RENAME_NOREPLACE flag makes the kernel refuse a
 * taken name with EEXIST.
 */
#include "base/platform/rename_no_replace.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "base/platform/files.h"

namespace tolvaran {

std::expected<void, RenameError> rename_without_replace(const std::filesystem::path& from,
                                                        const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Copied first, because building the message may change errno.
  const int error_number = errno;
  return std::unexpected(RenameError{.exists = error_number == EEXIST, .message = system_error_text(error_number)});
}

}  // namespace tolvaran
