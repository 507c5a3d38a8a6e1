#include "engine/columnar/column/u64_column.h"

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"

namespace orvalin {
namespace {

inline constexpr std::size_t kIndexLengthBytes = 4;

}  // namespace

IoResult<ColumnParts> open_column_parts(OwnedBytes bytes, std::uint32_t format_version) {
  if (bytes.len() < kIndexLengthBytes) {
    return io_failure(IoError::invalid_data(
        fmt::format("column of {} bytes has no room for its 4-byte index length", bytes.len())));
  }
  const std::size_t body_len = bytes.len() - kIndexLengthBytes;
  const std::uint32_t index_len = tolvaran::load_u32_le(bytes.data() + body_len);
  if (index_len > body_len) {
    return io_failure(IoError::invalid_data(
        fmt::format("column of {} bytes cannot hold a column index of {} bytes", bytes.len(), index_len)));
  }
  auto index = open_column_index(bytes.read_owned_bytes_range(0, index_len), format_version);
  if (!index) return io_failure(std::move(index.error()));
  return ColumnParts{std::move(*index), bytes.read_owned_bytes_range(index_len, body_len)};
}

IoResult<void> check_index_fits_values(const ColumnIndex& index, std::uint32_t num_values) {
  const std::uint32_t needed = index.num_value_rows(num_values);
  if (needed > num_values) {
    return io_failure(IoError::invalid_data(fmt::format(
        "column index refers to {} value rows, but the column holds {} values", needed, num_values)));
  }
  return {};
}

}  // namespace orvalin
