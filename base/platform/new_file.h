#pragma once
// Files that must be new: created only when no file of the name exists, then written in full.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace tolvaran {

struct NewFileError {
  bool exists = false;  // a file (or link, or folder) of that name is already there
  std::string message;  // the system's text
};

// A file this process has just created; closed (and kept) when dropped.
class NewFile {
 public:
  // Creates `path` for writing only, failing with `exists` set when anything of that name is
  // there; a link of that name is never followed. The mode honours the umask.
  static std::expected<NewFile, NewFileError> create(const std::filesystem::path& path);

  // Writes every byte, resuming after short and interrupted writes; a write that stores
  // nothing is an error. Errors carry the system's text only.
  Result<void> write_all(std::string_view bytes);
  // Closes the file; a write error that the system reports only at close is an error.
  Result<void> close();
  // Closes the file if it is open and removes it, for a file whose writing failed.
  void discard();

  const std::filesystem::path& path() const { return path_; }

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

 private:
  NewFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace tolvaran
