/*
 * Lists a name's columns by a range scan over the sorted directory. The name becomes a lower and
 * an upper key, the index gives the blocks that can hold keys between them, and those blocks are
 * read together and streamed. Keys before the range are skipped, and the first key past it ends
 * the scan. Each key within gives a type from its last byte and a byte range, which is checked
 * before it becomes a handle.
 */
#include "engine/columnar/reader/list_columns.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "engine/sstable/sstable_error.h"
#include "engine/sstable/streamer.h"

namespace orvalin {
namespace {

constexpr std::uint8_t kNameEnd = 0x00;

using Key = std::vector<std::uint8_t>;

// Compares byte by byte; a key that is a proper prefix of the other sorts first.
bool key_less(tolvaran::Bytes a, const Key& b) { return std::ranges::lexicographical_compare(a, b); }

// The address of block `number` of the directory; none when the index stores none for it.
IoResult<std::optional<BlockAddress>> block_address(const SSTableIndex& index, std::uint64_t number) {
  if (const auto* list = std::get_if<SSTableIndex::V2>(&index.value)) {
    if (number >= list->blocks.size()) return std::nullopt;
    return list->blocks[number].address;
  }
  // A single-block index gives its one block whatever the number is.
  if (const auto* single = std::get_if<SSTableIndex::V3Empty>(&index.value)) return single->block;
  return get_block_addr(std::get<SSTableIndex::V3>(index.value).store, number);
}

// The byte range of the block region that holds every key in [lower, upper), none when no
// block can hold one.
IoResult<std::optional<ByteRange>> blocks_to_read(const SSTableDictionary& directory, const Key& lower,
                                                  const Key& upper) {
  const SSTableIndex& index = directory.index();
  const auto first = find_sstable_block_number(index, lower);
  if (!first) return io_failure(first.error());
  if (!*first) return std::nullopt;
  const auto first_address = block_address(index, **first);
  if (!first_address) return io_failure(first_address.error());
  if (!*first_address) return std::nullopt;

  const std::uint64_t area_length = directory.block_area().len();
  // Without a block for the upper key, the range runs to the end of the block area.
  std::uint64_t end = area_length;
  const auto last = find_sstable_block_number(index, upper);
  if (!last) return io_failure(last.error());
  if (*last) {
    const auto last_address = block_address(index, **last);
    if (!last_address) return io_failure(last_address.error());
    // The block found for the upper key is read as well, because it can also hold keys below that
    // bound. With blocks [0, 4000), [4000, 8000) and [8000, 9000), a lower key in the second and
    // an upper key in the third give [4000, 9000).
    if (*last_address) end = (*last_address)->end;
  }
  const std::uint64_t start = (*first_address)->start;
  // The addresses come from the stored index, so they are checked before they bound a read.
  if (start > end || end > area_length) return sstable_corruption_failure();
  return ByteRange{start, end};
}

// Takes the raw byte, because a refused code has no ColumnType to pass on.
IoError unknown_column_code(std::uint8_t code) {
  return IoError::invalid_data(fmt::format("Unknown column code `{}`", code));
}

}  // namespace

IoResult<std::vector<ColumnHandle>> list_columns(const ColumnarReader& reader, std::string_view column_name) {
  Key lower(column_name.begin(), column_name.end());
  lower.push_back(kNameEnd);
  Key upper = lower;
  // For the name "price" the bounds are price 00 and price 01. The key price 00 01 lies between
  // them, while "price2" and "price.max" sort above, as their next bytes are greater than 01.
  upper.back() = kNameEnd + 1;

  const SSTableDictionary& directory = reader.column_directory();
  const auto range = blocks_to_read(directory, lower, upper);
  if (!range) return io_failure(range.error());
  std::vector<ColumnHandle> handles;
  if (!*range) return handles;
  auto bytes = directory.block_area().read_file_slice_range(static_cast<std::size_t>((*range)->start),
                                                            static_cast<std::size_t>((*range)->end));
  if (!bytes) return io_failure(std::move(bytes.error()));

  const FileSlice& column_data = reader.column_data();
  // Streaming starts at a block's first key, which may sort well before the lower bound.
  SSTableStreamer<ByteRangeValues> streamer(std::move(*bytes));
  bool below_lower = true;
  for (;;) {
    const auto more = streamer.advance();
    if (!more) return io_failure(more.error());
    if (!*more) break;
    const tolvaran::Bytes key = streamer.key();
    if (below_lower) {
      // Keys ascend, so once one has reached the lower bound the later ones need no such
      // comparison.
      if (key_less(key, lower)) continue;
      below_lower = false;
    }
    if (!key_less(key, upper)) break;
    if (key.empty()) return io_failure(IoError::invalid_data("Empty column name."));
    const auto type = column_type_from_code(key.back());
    if (!type) return io_failure(unknown_column_code(key.back()));
    const ByteRange& bytes_of_column = streamer.value();
    // The start is compared with the end first, so the slice below gets an ordered range within
    // the column data.
    if (bytes_of_column.start > bytes_of_column.end || bytes_of_column.end > column_data.len()) {
      return io_failure(
          IoError::invalid_data(fmt::format("Column byte range [{}, {}) lies outside the {} bytes of column data",
                                            bytes_of_column.start, bytes_of_column.end, column_data.len())));
    }
    handles.push_back({slice_file_slice(column_data, static_cast<std::size_t>(bytes_of_column.start),
                                        static_cast<std::size_t>(bytes_of_column.end)),
                       reader.format_version(), *type});
  }
  return handles;
}

}  // namespace orvalin
