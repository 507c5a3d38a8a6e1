#include "engine/store/skip_index.h"

#include <fmt/format.h>

#include "engine/storage/vint.h"

namespace orvalin {

IoResult<SkipIndex> read_skip_index(OwnedBytes bytes) {
  const auto layer_count = read_vint(bytes);
  if (!layer_count) return io_failure(layer_count.error());
  // Every end takes at least one byte, so a count above the bytes left cannot be true; it is
  // refused before anything is sized by it.
  if (*layer_count > bytes.len()) {
    return io_failure(IoError::invalid_data(
        fmt::format("Doc store skip index claims {} layers in {} bytes", *layer_count, bytes.len())));
  }
  std::vector<std::uint64_t> ends;
  ends.reserve(static_cast<std::size_t>(*layer_count));
  for (std::uint64_t i = 0; i < *layer_count; ++i) {
    const auto end = read_vint(bytes);
    if (!end) return io_failure(end.error());
    ends.push_back(*end);
  }
  SkipIndex index;
  index.layers.reserve(ends.size());
  std::uint64_t start = 0;
  for (const std::uint64_t end : ends) {
    if (end < start || end > bytes.len()) {
      return io_failure(IoError::invalid_data(
          fmt::format("Doc store skip index layer [{}, {}) does not lie in its {} bytes", start, end, bytes.len())));
    }
    index.layers.push_back(
        bytes.read_owned_bytes_range(static_cast<std::size_t>(start), static_cast<std::size_t>(end)));
    start = end;
  }
  return index;
}

}  // namespace orvalin
