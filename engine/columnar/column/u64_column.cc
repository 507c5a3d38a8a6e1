/*
 * Carries the steps of opening a column that do not depend on its value type: opening the index,
 * then, once the caller has loaded the values, comparing the two.
 */
#include "engine/columnar/column/u64_column.h"

#include <fmt/format.h>

#include "engine/columnar/column_index/trailing_length_split.h"

namespace orvalin {

IoResult<ColumnParts> open_column_parts(OwnedBytes bytes, std::uint32_t format_version) {
  auto parts = split_at_trailing_length(bytes, "column", "index length", "a column index");
  if (!parts) return io_failure(std::move(parts.error()));
  auto index = open_column_index(std::move(parts->head), format_version);
  if (!index) return io_failure(std::move(index.error()));
  return ColumnParts{std::move(*index), std::move(parts->rest)};
}

IoResult<void> check_index_fits_values(const ColumnIndex& index, std::uint32_t num_values) {
  // Spare values are accepted: an index needing 5 rows over 7 values passes, one needing 8 fails.
  // A full index needs exactly `num_values`.
  const std::uint32_t needed = index.num_value_rows(num_values);
  if (needed > num_values) {
    return io_failure(IoError::invalid_data(fmt::format(
        "column index refers to {} value rows, but the column holds {} values", needed, num_values)));
  }
  return {};
}

}  // namespace orvalin
