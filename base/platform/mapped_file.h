#pragma once
// Read-only memory mapping of a whole file, shared through reference counting. Every mapping
// is remembered with its path, so that a read past the end of a file cut short under it ends
// the program with a line naming the file (base/platform/mapping_fault.h).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>

#include "base/error.h"
#include "base/platform/file_identity.h"

namespace tolvaran {

class MappedFile {
 public:
  // Maps the whole file read-only. Only a regular file is opened, and opening never waits (a
  // pipe under the name is refused, not waited on). Errors: "open {path}: {system text}" or
  // "open {path}: not a regular file (...)" when the file cannot be opened, "mmap {path}:
  // {system text}" when it cannot be mapped. An empty file maps to an empty view.
  static Result<std::shared_ptr<const MappedFile>> open(const std::filesystem::path& path);

  // Which step of map() failed, with the system's error number; opening a name that is not a
  // regular file fails with platform::kNotRegularFile.
  struct Failure {
    bool opening = false;
    int error_number = 0;
  };
  // As open(), for callers that keep the error number instead of a message.
  static std::expected<std::shared_ptr<const MappedFile>, Failure> map(const std::filesystem::path& path);

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  // The mapped file as it was when mapped: a file changed in place since is the same file with
  // another size or modification time.
  const FileIdentity& identity() const { return identity_; }

  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

 private:
  MappedFile(const std::uint8_t* data, std::size_t size, const FileIdentity& identity, int fault_entry)
      : data_(data), size_(size), identity_(identity), fault_entry_(fault_entry) {}
  const std::uint8_t* data_;
  std::size_t size_;
  FileIdentity identity_;
  int fault_entry_;  // in the mapping-fault table, or -1
};

}  // namespace tolvaran
