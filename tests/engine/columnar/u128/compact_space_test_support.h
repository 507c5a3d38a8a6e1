/*
 * Writes an input with the kit, opens the bytes once and hands the same shared column to an
 * address view and a code view, so a test compares two readings of one column. A refusal comes
 * back from open_values as an error, which suits damaged bytes, while open_views records a test
 * failure and gives nullopt.
 */
#pragma once
// Helpers of the compact-space tests: kit-written columns opened into both views.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/columnar/column_values/u128_based/compact_space_views.h"
#include "tools/engine_kit/columnar/u128/compact_space_writer.h"

namespace orvalin::testing {

using columnar::u128;

// The header read and the body opened, as the column openings do.
inline IoResult<columnar::CompactSpaceColumn> open_values(const std::vector<std::uint8_t>& bytes) {
  OwnedBytes values = OwnedBytes::from_vector(bytes);
  // Reading the header moves values past it, so the line order matters: what remains is the body.
  const auto header = columnar::read_u128_column_header(values);
  if (!header) return io_failure(header.error());
  return columnar::open_compact_space_column(std::move(values));
}

struct Views {
  std::shared_ptr<const columnar::CompactAddressColumn> addresses;
  std::shared_ptr<const columnar::CompactCodeColumn> codes;
};

inline std::optional<Views> open_views(const kit::CompactSpaceInput& input) {
  auto column = open_values(kit::write_compact_space(input).bytes);
  if (!column) {
    ADD_FAILURE() << "column does not open: " << column.error().message();
    return std::nullopt;
  }
  auto shared = std::make_shared<const columnar::CompactSpaceColumn>(std::move(*column));
  return Views{std::make_shared<const columnar::CompactAddressColumn>(shared),
               std::make_shared<const columnar::CompactCodeColumn>(shared)};
}

inline columnar::Ipv6Addr address(u128 value) { return columnar::ipv6_from_u128(value); }

}  // namespace orvalin::testing
