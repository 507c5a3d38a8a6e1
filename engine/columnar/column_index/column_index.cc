/*
 * Opens a stored index by its kind byte and answers questions about docs and value rows by
 * visiting the alternative the variant holds. The empty and full kinds are answered here directly,
 * while the optional and multivalued kinds forward to their own classes. A full index stores no
 * size, so the counting methods take the number of values from the caller.
 */
#include "engine/columnar/column_index/column_index.h"

namespace orvalin {
namespace {

// Each stored byte is one less than the matching ColumnIndexKind, where 0 is Empty, so the byte
// must not be cast to that enum.
inline constexpr std::uint8_t kFullKind = 0;
inline constexpr std::uint8_t kOptionalKind = 1;
inline constexpr std::uint8_t kMultivaluedKind = 2;

// Joins one lambda per alternative into a single callable for std::visit; leaving an alternative
// without a lambda fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

IoResult<ColumnIndex> open_column_index(OwnedBytes bytes, std::uint32_t format_version) {
  if (bytes.len() == 0) {
    return io_failure(IoError::unexpected_eof("Failed to deserialize column index. Empty buffer."));
  }
  const std::uint8_t kind = bytes[0];
  // The nested openers expect their own layout from the first byte, so the kind byte has to go
  // first.
  bytes.advance(1);
  switch (kind) {
    case kFullKind:
      return ColumnIndex(FullColumnIndex{});
    case kOptionalKind: {
      auto optional = open_optional_index(std::move(bytes));
      if (!optional) return io_failure(std::move(optional.error()));
      return ColumnIndex(std::move(*optional));
    }
    case kMultivaluedKind: {
      auto multivalued = open_multivalued_index(std::move(bytes), format_version);
      if (!multivalued) return io_failure(std::move(multivalued.error()));
      return ColumnIndex(std::move(*multivalued));
    }
    default:
      return io_failure(IoError::invalid_data("Invalid data"));
  }
}

std::uint32_t ColumnIndex::num_docs(std::uint32_t num_values) const {
  return std::visit(Overloaded{
                        [](const EmptyColumnIndex& empty) { return empty.num_docs; },
                        [&](const FullColumnIndex&) { return num_values; },
                        [](const OptionalIndex& optional) { return optional.num_rows(); },
                        [](const MultivaluedIndex& multivalued) { return multivalued.num_docs(); },
                    },
                    index_);
}

std::uint32_t ColumnIndex::num_value_rows(std::uint32_t num_values) const {
  return std::visit(Overloaded{
                        [](const EmptyColumnIndex&) { return std::uint32_t{0}; },
                        [&](const FullColumnIndex&) { return num_values; },
                        [](const OptionalIndex& optional) { return optional.num_non_null_rows(); },
                        [](const MultivaluedIndex& multivalued) { return multivalued.num_value_rows(); },
                    },
                    index_);
}

// A full index cannot check `doc`, since it does not know its size: doc 9 gives rows 9 to 10
// whatever the column holds. Callers keep `doc` below num_docs.
columnar::RowRange ColumnIndex::value_row_range_of_doc(std::uint32_t doc) const {
  return std::visit(Overloaded{
                        [](const EmptyColumnIndex&) { return columnar::RowRange{}; },
                        [&](const FullColumnIndex&) { return columnar::RowRange{doc, doc + 1}; },
                        [&](const OptionalIndex& optional) {
                          const auto row = optional.value_row_of_doc(doc);
                          return row ? columnar::RowRange{*row, *row + 1} : columnar::RowRange{};
                        },
                        [&](const MultivaluedIndex& multivalued) { return multivalued.value_row_range_of_doc(doc); },
                    },
                    index_);
}

columnar::RowRange ColumnIndex::doc_range_to_row_range(DocRange docs) const {
  return std::visit(Overloaded{
                        [](const EmptyColumnIndex&) { return columnar::RowRange{}; },
                        [&](const FullColumnIndex&) { return columnar::RowRange{docs.start, docs.end}; },
                        [&](const OptionalIndex& optional) {
                          // The rank of a doc counts the docs with values before it. With values
                          // in docs 2, 5 and 9, docs 3 to 9 become rows 1 to 2, the single row of
                          // doc 5.
                          return columnar::RowRange{optional.rank_of_doc(docs.start), optional.rank_of_doc(docs.end)};
                        },
                        [&](const MultivaluedIndex& multivalued) { return multivalued.doc_range_to_row_range(docs); },
                    },
                    index_);
}

// For a full index rows and docs have the same numbers, so the ranks stay as they are. Only the
// multivalued kind needs `docid_start`, as the place where its walk begins.
void ColumnIndex::value_rows_to_doc_ids(std::uint32_t docid_start, std::vector<std::uint32_t>& ranks) const {
  if (ranks.empty()) return;
  std::visit(Overloaded{
                 [&](const EmptyColumnIndex&) { ranks.clear(); },
                 [](const FullColumnIndex&) {},
                 [&](const OptionalIndex& optional) { optional.value_rows_to_docs(ranks); },
                 [&](const MultivaluedIndex& multivalued) { multivalued.value_rows_to_doc_ids(docid_start, ranks); },
             },
             index_);
}

}  // namespace orvalin
