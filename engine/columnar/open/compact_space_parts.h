#pragma once
// An IP-address column's bytes opened up to its compact space: the column index, then the
// values part (a VInt value count, the codec code 1, the compact-space body) with no codec
// byte of the u64 codecs. The address view and the code view are both built over the result.
#include <cstdint>

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/column_values/u128_based/compact_space_column.h"

namespace orvalin {

struct CompactSpaceParts {
  ColumnIndex index;
  columnar::SharedCompactSpaceColumn values;
};

// Errors: those of the column cut and index, of the u128 header and of the compact-space body,
// unchanged; an index that refers to more value rows than the body holds is invalid data.
IoResult<CompactSpaceParts> open_compact_space_parts(OwnedBytes bytes, std::uint32_t format_version);

}  // namespace orvalin
