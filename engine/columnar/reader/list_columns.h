#pragma once
// Listing the columns stored under one name. The directory keys of a name's columns are the
// name, 0x00 and the type code, so they lie together, ordered by type code, between the keys
// name + 0x00 and name + 0x01.
#include <string_view>
#include <vector>

#include "engine/columnar/reader/column_handle.h"
#include "engine/columnar/reader/columnar_reader.h"

namespace orvalin {

// Every column stored under exactly `column_name`, in ascending type code; an empty list when
// there is none. Reads the directory blocks that can hold the name's keys in one read. Errors
// (invalid data): "Empty column name." and "Unknown column code `{code}`" for keys in range,
// a column range outside the column data, damaged directory blocks; read errors unchanged.
IoResult<std::vector<ColumnHandle>> list_columns(const ColumnarReader& reader, std::string_view column_name);

}  // namespace orvalin
