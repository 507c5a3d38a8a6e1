#pragma once
// Column: an opened fast-field column of one value type, its column index and its shared value
// reader. Copies share the reader and the column's bytes.
#include <cstdint>

#include "engine/columnar/column_index/column_index.h"
#include "engine/columnar/column_values/column_values.h"

namespace orvalin {

template <class T>
struct Column {
  ColumnIndex index;
  columnar::SharedColumnValues<T> values;

  std::uint32_t num_docs() const { return index.num_docs(values->num_values()); }
};

}  // namespace orvalin
