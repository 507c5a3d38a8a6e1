/*
 * Cuts a buffer into head and rest using the length in its last four bytes, after checking that
 * the length field and the head both fit.
 */
#include "engine/columnar/column_index/trailing_length_split.h"

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"

namespace orvalin {
namespace {

inline constexpr std::size_t kLengthBytes = 4;

}  // namespace

IoResult<TrailingLengthSplit> split_at_trailing_length(const OwnedBytes& bytes, std::string_view whole,
                                                       std::string_view length_name, std::string_view head_name) {
  if (bytes.len() < kLengthBytes) {
    return io_failure(IoError::invalid_data(
        fmt::format("{} of {} bytes has no room for its 4-byte {}", whole, bytes.len(), length_name)));
  }
  // Ten bytes ending in the length 4 have a body of 6: the head is bytes 0 to 3, the rest bytes 4
  // and 5. A head length equal to the body is accepted and leaves the rest empty.
  const std::size_t body_len = bytes.len() - kLengthBytes;
  const std::uint32_t head_len = tolvaran::load_u32_le(bytes.data() + body_len);
  if (head_len > body_len) {
    return io_failure(IoError::invalid_data(
        fmt::format("{} of {} bytes cannot hold {} of {} bytes", whole, bytes.len(), head_name, head_len)));
  }
  return TrailingLengthSplit{bytes.read_owned_bytes_range(0, head_len), bytes.read_owned_bytes_range(head_len, body_len)};
}

}  // namespace orvalin
