/*
 * Cuts byte ranges out of a shared handle by offset arithmetic alone. A slice keeps absolute
 * bounds within its handle while callers pass offsets relative to the slice, so cuts and ranged
 * reads add the slice's start. The splits and the cut from the end reduce to slice(), which checks
 * the resulting bounds for them.
 */
#include "engine/storage/file_slice.h"

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "engine/storage/invariant.h"

namespace orvalin {

// end_ asks the member handle_, not the moved-from parameter, which relies on handle_ being
// declared before end_.
FileSlice::FileSlice(SharedFileHandle handle) : handle_(std::move(handle)), start_(0), end_(handle_->len()) {}

FileSlice::FileSlice(OwnedBytes bytes) : FileSlice(std::make_shared<const OwnedBytes>(std::move(bytes))) {}

FileSlice FileSlice::empty_file_slice() { return FileSlice(OwnedBytes::empty()); }

FileSlice FileSlice::slice(std::optional<std::size_t> from, std::optional<std::size_t> to) const {
  // An offset that overflows lands beyond the slice and is refused like any other.
  const auto shifted = [this](std::size_t offset) {
    return tolvaran::checked_add(start_, offset).value_or(std::numeric_limits<std::uint64_t>::max());
  };
  // On a slice over [100, 200), from 10 and to 30 give [110, 130); without to, the cut ends at
  // 200.
  const std::size_t start = from ? shifted(*from) : start_;
  const std::size_t end = to ? shifted(*to) : end_;
  if (start > end_) assertion_failed("start <= orig_range.end");
  if (end < start) assertion_failed("end >= start");
  if (end > end_) assertion_failed("end <= orig_range.end");
  return FileSlice(handle_, start, end);
}

FileSlice FileSlice::slice_from_end(std::size_t n) const {
  const std::size_t length = len();
  // Must precede the subtraction, which would wrap for a larger n. With length 100 and n 30 the
  // cut starts at 70.
  if (n > length) assertion_failed("start <= orig_range.end");
  return slice(length - n, std::nullopt);
}

std::pair<FileSlice, FileSlice> FileSlice::split_file_slice(std::size_t n) && {
  FileSlice left = slice(0, n);
  FileSlice right = slice(n, std::nullopt);
  return {std::move(left), std::move(right)};
}

std::pair<FileSlice, FileSlice> FileSlice::split_from_end(std::size_t n) && {
  const std::size_t length = len();
  if (n > length) assertion_failed("start <= orig_range.end");
  return std::move(*this).split_file_slice(length - n);
}

std::string FileSlice::fmt() const { return fmt::format("FileSlice({}, {}..{})", handle_->fmt(), start_, end_); }

IoResult<OwnedBytes> FileSlice::read_file_slice_range(std::size_t from, std::size_t to) const {
  if (to > len()) invariant_failed(fmt::format("end of requested range exceeds the fileslice length ({} > {})", to, len()));
  return handle_->read_bytes(start_ + from, start_ + to);
}

DeferredRead FileSlice::read_bytes_async(std::size_t from, std::size_t to) const {
  // The closure copies the handle and bounds, so the slice may be gone before the wait; the range
  // is also checked then, not at this call.
  return DeferredRead([handle = handle_, start = start_, end = end_, from, to]() -> IoResult<OwnedBytes> {
    const auto absolute_to = tolvaran::checked_add(start, to);
    if (!absolute_to || *absolute_to > end) invariant_failed("`to` exceeds the fileslice length");
    return handle->read_bytes_async(start + from, *absolute_to).wait();
  });
}

}  // namespace orvalin
