/*
 * Opens a composite file from its end backwards: the last four bytes give the table's length, the
 * table gives the start of each part, and a part's end comes from the entry after it. The result
 * pairs a slice cut down to the parts with a map from field and index to a range. The checks made
 * while the table is decoded are what let open_part slice without checking again.
 */
#include "engine/storage/composite_file.h"

#include <fmt/format.h>

#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine/storage/vint.h"

namespace orvalin {

std::optional<FileSlice> CompositeFile::open_part(std::uint32_t field, std::uint64_t index) const {
  const auto found = offsets_.find(PartKey{field, index});
  if (found == offsets_.end()) return std::nullopt;
  // Every range was checked against the data when the table was read.
  return data_.slice(found->second.first, found->second.second);
}

IoResult<CompositeFile> open_composite_file(const FileSlice& file) {
  const std::size_t length = file.len();
  if (length < 4) {
    return io_failure(IoError::invalid_data(
        fmt::format("Composite file corrupted: {} bytes cannot hold the 4-byte table length.", length)));
  }
  auto footer = file.read_file_slice_range(length - 4, length);
  if (!footer) return io_failure(std::move(footer.error()));
  if (footer->len() < 4) return io_failure(IoError::failed_to_fill_whole_buffer());
  const std::uint32_t table_length = tolvaran::load_u32_le(footer->data());
  // Keeps the subtraction for data_end from wrapping below zero; length - 4 itself cannot wrap
  // after the first check.
  if (table_length > length - 4) {
    return io_failure(IoError::invalid_data(
        fmt::format("Composite file corrupted: its table of {} bytes is longer than the {} bytes before it.",
                    table_length, length - 4)));
  }
  // In a file of 100 bytes with a table of 20, the parts fill bytes 0 to 76 and the table bytes 76
  // to 96.
  const std::size_t data_end = length - 4 - table_length;
  auto table_bytes = file.read_file_slice_range(data_end, length - 4);
  if (!table_bytes) return io_failure(std::move(table_bytes.error()));
  if (table_bytes->len() < table_length) return io_failure(IoError::failed_to_fill_whole_buffer());
  const auto table = table_bytes->as_slice();

  std::size_t pos = 0;
  auto count = read_vint(table, pos);
  if (!count) return io_failure(std::move(count.error()));

  struct Entry {
    std::uint32_t field;
    std::uint64_t index;
    std::size_t start;
  };
  std::vector<Entry> entries;
  // Each entry takes at least 6 bytes, which bounds what a damaged count can reserve.
  entries.reserve(std::min<std::uint64_t>(*count, table.size() / 6));
  std::uint64_t start = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto delta = read_vint(table, pos);
    if (!delta) return io_failure(std::move(delta.error()));
    // Starts are running sums of unsigned deltas, so once overflow is ruled out they cannot
    // decrease, and no range ends before it starts. The bound by data_end also makes the cast to
    // size_t below lossless.
    const auto next_start = tolvaran::checked_add(start, *delta);
    if (!next_start || *next_start > data_end) {
      return io_failure(IoError::invalid_data(
          fmt::format("Composite file corrupted: part {} starts beyond the {} bytes of parts.", i, data_end)));
    }
    start = *next_start;
    const auto field = tolvaran::read_u32_le(table, pos);
    if (!field) return io_failure(IoError::failed_to_fill_whole_buffer());
    pos += 4;
    auto index = read_vint(table, pos);
    if (!index) return io_failure(std::move(index.error()));
    entries.push_back(Entry{*field, *index, static_cast<std::size_t>(start)});
  }

  std::unordered_map<CompositeFile::PartKey, std::pair<std::size_t, std::size_t>, CompositeFile::PartKeyHash> offsets;
  offsets.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Ends are worked out from the vector because the map keeps no order. Starts 0, 10 and 10 with
    // data_end 40 give the ranges 0 to 10, 10 to 10 (an empty part) and 10 to 40.
    const std::size_t end = i + 1 < entries.size() ? entries[i + 1].start : data_end;
    // A later entry for the same part replaces the earlier one.
    offsets.insert_or_assign(CompositeFile::PartKey{entries[i].field, entries[i].index},
                             std::pair{entries[i].start, end});
  }
  return CompositeFile(file.slice_to(data_end), std::move(offsets));
}

}  // namespace orvalin
