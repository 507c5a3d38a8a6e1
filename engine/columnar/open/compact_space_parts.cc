/*
 * Opens an address column in steps that each depend on the one before: cut out the index and
 * values, pass the values header, open the body, then compare the index with the body's row count.
 */
#include "engine/columnar/open/compact_space_parts.h"

#include <memory>

namespace orvalin {

IoResult<CompactSpaceParts> open_compact_space_parts(OwnedBytes bytes, std::uint32_t format_version) {
  auto parts = open_column_parts(std::move(bytes), format_version);
  if (!parts) return io_failure(std::move(parts.error()));
  // The header's value count is read past and ignored: the footer's own count rules.
  if (auto header = columnar::read_u128_column_header(parts->values); !header) {
    return io_failure(std::move(header.error()));
  }
  auto column = columnar::open_compact_space_column(std::move(parts->values));
  if (!column) return io_failure(std::move(column.error()));
  // Runs before the index is moved into the result, so no mismatched pair gets out.
  if (auto fits = check_index_fits_values(parts->index, column->num_vals); !fits) {
    return io_failure(std::move(fits.error()));
  }
  return CompactSpaceParts{std::move(parts->index),
                           std::make_shared<const columnar::CompactSpaceColumn>(std::move(*column))};
}

}  // namespace orvalin
