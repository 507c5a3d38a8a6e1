#pragma once
// FileSlice: a shared FileHandle plus a byte range [start, end) of it. Format readers cut a
// file into slices (a body and its footer, a composite file's parts, a dictionary's pieces)
// before they read a byte; every cut shares the handle and copies nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "engine/storage/file_handle.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

class FileSlice final : public FileHandle {
 public:
  // The whole handle, [0, handle length).
  explicit FileSlice(SharedFileHandle handle);
  // The whole buffer, as a slice over a new shared handle.
  explicit FileSlice(OwnedBytes bytes);

  // [0, 0) over a fresh empty buffer; where a field or column has no data.
  static FileSlice empty_file_slice();

  // A cut relative to this slice; absent bounds mean this slice's own start or end. The
  // result must lie inside this slice.
  FileSlice slice(std::optional<std::size_t> from, std::optional<std::size_t> to) const;
  FileSlice slice_to(std::size_t n) const { return slice(0, n); }
  FileSlice slice_from(std::size_t n) const { return slice(n, std::nullopt); }
  FileSlice slice_from_end(std::size_t n) const;
  // ([0, n), [n, len)) over the same handle.
  std::pair<FileSlice, FileSlice> split_file_slice(std::size_t n) &&;
  std::pair<FileSlice, FileSlice> split_from_end(std::size_t n) &&;

  std::size_t len() const override { return end_ > start_ ? end_ - start_ : 0; }
  bool is_empty() const { return start_ >= end_; }
  std::string fmt() const override;

  // The whole slice as one buffer.
  IoResult<OwnedBytes> read_bytes() const { return handle_->read_bytes(start_, end_); }
  // Bytes [from, to) of this slice. Requires to <= len().
  IoResult<OwnedBytes> read_file_slice_range(std::size_t from, std::size_t to) const;
  IoResult<OwnedBytes> read_bytes(std::size_t from, std::size_t to) const override {
    return read_file_slice_range(from, to);
  }
  DeferredRead read_bytes_async(std::size_t from, std::size_t to) const override;

  const SharedFileHandle& handle() const { return handle_; }
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }

 private:
  FileSlice(SharedFileHandle handle, std::size_t start, std::size_t end)
      : handle_(std::move(handle)), start_(start), end_(end) {}

  SharedFileHandle handle_;
  std::size_t start_;
  std::size_t end_;
};

// The free forms that readers use: ([0, n), [n, len)) and [a, b) of a slice.
inline std::pair<FileSlice, FileSlice> split_file_slice(FileSlice slice, std::size_t n) {
  return std::move(slice).split_file_slice(n);
}
inline FileSlice slice_file_slice(const FileSlice& slice, std::size_t from, std::size_t to) {
  return slice.slice(from, to);
}
inline FileSlice empty_file_slice() { return FileSlice::empty_file_slice(); }

}  // namespace orvalin
