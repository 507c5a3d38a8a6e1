#pragma once
// ColumnIndex: which value rows of a column belong to which doc.
//
//   kind byte (0 full, 1 optional, 2 multivalued) | the optional or multivalued index
//
// Full: doc d has the single value row d. Optional: at most one value per doc. Multivalued: runs
// of value rows. Empty, which only exists in memory, covers docs of which none has a value.
// Opened indexes are immutable and share their bytes, so copies are cheap and thread-safe.
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/columnar/column_index/doc_range.h"
#include "engine/columnar/column_index/multivalued_index.h"
#include "engine/columnar/column_index/optional_index/optional_index.h"
#include "engine/columnar/column_values/column_values.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

struct EmptyColumnIndex {
  std::uint32_t num_docs = 0;
};
struct FullColumnIndex {};

enum class ColumnIndexKind : std::uint8_t { Empty, Full, Optional, Multivalued };

class ColumnIndex {
 public:
  using Variant = std::variant<EmptyColumnIndex, FullColumnIndex, OptionalIndex, MultivaluedIndex>;

  explicit ColumnIndex(Variant index) : index_(std::move(index)) {}

  ColumnIndexKind kind() const { return static_cast<ColumnIndexKind>(index_.index()); }
  const Variant& variant() const { return index_; }

  // The docs covered; a full index covers as many docs as its column has values.
  std::uint32_t num_docs(std::uint32_t num_values) const;
  // The value rows the index refers to; a full index refers to all `num_values`.
  std::uint32_t num_value_rows(std::uint32_t num_values) const;
  // The doc's value rows; empty when it has none.
  columnar::RowRange value_row_range_of_doc(std::uint32_t doc) const;
  columnar::RowRange doc_range_to_row_range(DocRange docs) const;
  // Rewrites ascending value rows, produced from a doc range that starts at `docid_start`, in
  // place into the docs that own them (each once for multivalued columns).
  void value_rows_to_doc_ids(std::uint32_t docid_start, std::vector<std::uint32_t>& ranks) const;

 private:
  Variant index_;
};

// Opens the stored index; `format_version` is the columnar file's and selects the multivalued
// layout. Errors: "Failed to deserialize column index. Empty buffer." (unexpected end of data)
// for no bytes, "Invalid data" for a kind byte of 3 or more, and those of the index of the kind.
IoResult<ColumnIndex> open_column_index(OwnedBytes bytes, std::uint32_t format_version);

}  // namespace orvalin
