#pragma once
// Moving a file to a name that must still be free: the check and the move are one step, so a
// file that appears under the name meanwhile is never overwritten.
#include <expected>
#include <filesystem>
#include <string>

namespace tolvaran {

struct RenameError {
  bool exists = false;  // something of the new name is already there
  std::string message;  // the system's text
};

std::expected<void, RenameError> rename_without_replace(const std::filesystem::path& from,
                                                        const std::filesystem::path& to);

}  // namespace tolvaran
