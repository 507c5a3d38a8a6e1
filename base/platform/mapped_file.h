#pragma once
// Read-only memory mapping of a whole file, shared through reference counting.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>

#include "base/error.h"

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

  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace tolvaran
