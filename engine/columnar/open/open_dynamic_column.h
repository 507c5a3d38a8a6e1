#pragma once
// Opening a listed column by its type. The column's bytes are read once; its index, values and
// dictionary are views into them, so the file stays mapped while any opened column lives.
#include <fmt/format.h>

#include "engine/columnar/open/dynamic_column.h"
#include "engine/columnar/reader/column_handle.h"
#include "engine/storage/io_error.h"

namespace orvalin {

// Reads the handle's byte range (a read error is returned unchanged) and opens it: U64, I64,
// F64, Bool and DateTime as u64-coded columns read through their type's mapping, Bytes and Str
// as bytes columns, IpAddr through its compact space behind the address view. The opening's
// errors are returned unchanged. The handle is not consumed.
IoResult<DynamicColumn> open_dynamic_column(const ColumnHandle& handle);

// Listing refuses type codes of 8 and above; a handle made otherwise is refused the same way.
inline IoError unknown_column_code(ColumnType type) {
  return IoError::invalid_data(
      fmt::format("Unknown column code `{}`", static_cast<unsigned>(column_type_code(type))));
}

}  // namespace orvalin
