#pragma once
// Which file a name stands for, and as what size and modification time: enough to tell a file
// rewritten in place (same device and inode, other size or time) from one replaced by another.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tolvaran {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch

  bool same_file(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names now (links followed); nothing when it cannot be read.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

}  // namespace tolvaran
