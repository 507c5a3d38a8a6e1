#pragma once
// The multivalued index: any number of value rows per doc, as runs of consecutive rows.
//
//   format version 1: start index column (u32 column values)
//   later versions:   optional index (m bytes) | start index column | m (u32)
//
// Version 1 holds one start entry per doc plus the total. Later versions list only the docs
// with values, in an optional index, and hold one start entry per such doc plus the total.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/columnar/column_index/doc_range.h"
#include "engine/columnar/column_index/optional_index/optional_index.h"
#include "engine/columnar/column_values/column_values.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

class MultivaluedIndex {
 public:
  MultivaluedIndex(std::optional<OptionalIndex> optional_index,
                   columnar::SharedColumnValues<std::uint32_t> start_index_column)
      : optional_index_(std::move(optional_index)), start_index_column_(std::move(start_index_column)) {}

  // Present from format version 2 on: the docs that have at least one value.
  const std::optional<OptionalIndex>& optional_index() const { return optional_index_; }
  const columnar::ColumnValues<std::uint32_t>& start_index_column() const { return *start_index_column_; }

  std::uint32_t num_docs() const;
  // The total, the last start entry.
  std::uint32_t num_value_rows() const { return start_of(num_positions()); }
  // The doc's value rows; empty when it has none.
  columnar::RowRange value_row_range_of_doc(std::uint32_t doc) const;
  columnar::RowRange doc_range_to_row_range(DocRange docs) const;
  // Rewrites ascending value rows, produced from a doc range starting at `docid_start`, into the
  // docs that own them, each once, ascending.
  void value_rows_to_doc_ids(std::uint32_t docid_start, std::vector<std::uint32_t>& ranks) const;

 private:
  // The start entries are positions: docs (version 1) or docs with values (later versions).
  std::uint32_t num_positions() const { return start_index_column_->num_values() - 1; }
  // Start entry `position`, or the total for positions past the last doc.
  std::uint32_t start_of(std::uint32_t position) const;
  // Moves `position` on while the next position's values begin at or before each value row, and
  // rewrites the rows into their positions, each once.
  void value_rows_to_positions(std::uint32_t position, std::vector<std::uint32_t>& ranks) const;

  std::optional<OptionalIndex> optional_index_;
  columnar::SharedColumnValues<std::uint32_t> start_index_column_;
};

// Opens the multivalued index of a column whose columnar file has `format_version`. The start
// index column must hold one entry more than the docs it covers.
IoResult<MultivaluedIndex> open_multivalued_index(OwnedBytes bytes, std::uint32_t format_version);

}  // namespace orvalin
