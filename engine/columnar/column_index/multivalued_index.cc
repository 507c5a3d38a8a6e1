/*
 * Opens a multivalued index and maps between docs and their runs of value rows. Lookups go through
 * positions: without an optional index a doc is its own position, otherwise the position is its
 * rank among the docs with values. Two neighbouring start entries bound the rows of a position.
 * The way back walks the start entries forward and, where there is an optional index, turns the
 * positions into docs at the end.
 */
#include "engine/columnar/column_index/multivalued_index.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "engine/columnar/column_index/trailing_length_split.h"
#include "engine/columnar/column_values/u64_based/load_column_values.h"
#include "engine/storage/invariant.h"

namespace orvalin {
IoResult<MultivaluedIndex> open_multivalued_index(OwnedBytes bytes, std::uint32_t format_version) {
  if (format_version == 1) {
    auto start_index = columnar::load_u64_column_values(std::move(bytes));
    if (!start_index) return io_failure(std::move(start_index.error()));
    // num_positions subtracts one from the entry count, which would wrap around for an empty
    // column.
    if ((*start_index)->num_values() == 0) {
      return io_failure(IoError::invalid_data("multivalued index has no start offsets, not even the total"));
    }
    return MultivaluedIndex(std::nullopt, std::move(*start_index));
  }
  auto parts = split_at_trailing_length(bytes, "multivalued index", "optional index length", "an optional index");
  if (!parts) return io_failure(std::move(parts.error()));
  auto optional_index = open_optional_index(std::move(parts->head));
  if (!optional_index) return io_failure(std::move(optional_index.error()));
  auto start_index = columnar::load_u64_column_values(std::move(parts->rest));
  if (!start_index) return io_failure(std::move(start_index.error()));
  // Three docs with values need four entries, for example 0, 2, 3, 7. The sum is taken in 64 bits
  // so that adding one cannot wrap.
  const std::uint64_t expected = std::uint64_t{optional_index->num_non_null_rows()} + 1;
  if ((*start_index)->num_values() != expected) {
    return io_failure(IoError::invalid_data(
        fmt::format("multivalued index has {} start offsets for {} docs with values, not one more",
                    (*start_index)->num_values(), optional_index->num_non_null_rows())));
  }
  return MultivaluedIndex(std::move(*optional_index), std::move(*start_index));
}

// The clamp lets callers ask past the last position: starts 0, 2, 2, 5 make 3 positions, and
// start_of(8) gives the total, 5.
std::uint32_t MultivaluedIndex::start_of(std::uint32_t position) const {
  return start_index_column_->get_val(std::min(position, num_positions()));
}

std::uint32_t MultivaluedIndex::num_docs() const {
  return optional_index_ ? optional_index_->num_rows() : num_positions();
}

columnar::RowRange MultivaluedIndex::value_row_range_of_doc(std::uint32_t doc) const {
  std::uint32_t position = doc;
  if (optional_index_) {
    const auto value_row = optional_index_->value_row_of_doc(doc);
    if (!value_row) return {};
    // The optional index's value row serves as a position in the start entries here, not as a
    // value row of the column.
    position = *value_row;
  } else if (doc >= num_positions()) {
    return {};
  }
  return {start_of(position), start_of(position + 1)};
}

columnar::RowRange MultivaluedIndex::doc_range_to_row_range(DocRange docs) const {
  if (optional_index_) {
    return {start_of(optional_index_->rank_of_doc(docs.start)), start_of(optional_index_->rank_of_doc(docs.end))};
  }
  return {start_of(docs.start), start_of(docs.end)};
}

// Compacts in place: `written` never passes the entry being read, so no unread row is overwritten.
// With starts 0, 2, 2, 5 and rows 0, 1, 3 from position 0, rows 0 and 1 yield position 0 once, and
// row 3 moves past the empty position 1 to 2, leaving 0, 2.
void MultivaluedIndex::value_rows_to_positions(std::uint32_t position, std::vector<std::uint32_t>& ranks) const {
  std::size_t written = 0;
  for (const std::uint32_t value_row : ranks) {
    // Never past the last position: damaged start entries cannot make the walk run away.
    while (position + 1 < num_positions() && start_of(position + 1) <= value_row) ++position;
    if (written == 0 || ranks[written - 1] != position) ranks[written++] = position;
  }
  ranks.resize(written);
}

void MultivaluedIndex::value_rows_to_doc_ids(std::uint32_t docid_start, std::vector<std::uint32_t>& ranks) const {
  if (ranks.empty()) return;
  if (!optional_index_) {
    // The walk only moves forward, so a start beyond the owner of the first row could never reach
    // it.
    if (start_of(docid_start) > ranks[0]) assertion_failed("self.start_index_column.get_val(docid_start) <= ranks[0]");
    value_rows_to_positions(docid_start, ranks);
    return;
  }
  const std::uint32_t cur_pos_in_idx = optional_index_->rank_of_doc(docid_start);
  if (cur_pos_in_idx > ranks[0]) assertion_failed("cur_pos_in_idx <= ranks[0]");
  value_rows_to_positions(cur_pos_in_idx, ranks);
  // The positions are value rows of the optional index, so its own conversion turns them into
  // docs.
  optional_index_->value_rows_to_docs(ranks);
}

}  // namespace orvalin
