#pragma once
// Reads an opened column everywhere a caller can: the rows of its first 1000 docs, the rows of
// its whole value range among its first 65,536 values, and a term in a bytes column's
// dictionary. On damaged files under the sanitizers this shows any read outside the column's
// bytes. The value rows are bounded as a range query bounds them by its windows of docs: a
// constant column may state billions of values in no bytes at all.
#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/columnar/open/dynamic_column.h"
#include "engine/sstable/dictionary.h"

namespace orvalin::testing {

template <class T>
void read_column(const Column<T>& column) {
  const std::uint32_t num_docs = std::min<std::uint32_t>(column.num_docs(), 1000);
  const std::uint32_t num_values = column.values->num_values();
  for (std::uint32_t doc = 0; doc < num_docs; ++doc) {
    const auto rows = column.index.value_row_range_of_doc(doc);
    for (std::uint32_t row = rows.start; row < rows.end && row < num_values; ++row) (void)column.values->get_val(row);
  }
  constexpr std::uint32_t kValueRowsRead = 65'536;
  std::vector<std::uint32_t> positions;
  column.values->row_ids_in_value_range({column.values->min_value(), column.values->max_value()},
                                        {0, std::min(num_values, kValueRowsRead)}, positions);
}

inline void read_column(const BytesColumn& column) {
  read_column(column.term_ord_column);
  const std::uint8_t key[] = {'m'};
  (void)find_sstable_term_ord(*column.dictionary, key);
}

inline void read_dynamic_column(const DynamicColumn& column) {
  std::visit([](const auto& typed) { read_column(typed); }, column.variant());
}

}  // namespace orvalin::testing
