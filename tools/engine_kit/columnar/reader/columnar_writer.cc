/*
 * Lays columns end to end in key order while recording each one's byte range in a directory, then
 * appends the directory as an sstable and a fixed-size footer. The column bytes are copied unread.
 */
#include "tools/engine_kit/columnar/reader/columnar_writer.h"

#include <algorithm>
#include <numeric>

namespace orvalin::kit {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Key column_key(const std::string& name, std::uint8_t type_code) {
  Key key(name.begin(), name.end());
  // The zero byte ends the name, so "a" sorts before "ab" whatever their type codes.
  key.push_back(0x00);
  key.push_back(type_code);
  return key;
}

std::expected<WrittenColumnarFile, std::string> write_columnar_file(const ColumnarFileInput& input) {
  // Sorting indices leaves the const input alone and spares copies of the columns' bytes. Equal
  // keys end up side by side and are passed on to write_sstable.
  std::vector<std::size_t> order(input.columns.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto key_of = [&input](std::size_t i) { return column_key(input.columns[i].name, input.columns[i].type_code); };
  std::ranges::sort(order, [&key_of](std::size_t a, std::size_t b) { return key_of(a) < key_of(b); });

  WrittenColumnarFile written;
  SSTableInput directory;
  directory.options = input.directory;
  for (const std::size_t i : order) {
    const auto& column = input.columns[i];
    const std::uint64_t start = written.bytes.size();
    written.bytes.insert(written.bytes.end(), column.bytes.begin(), column.bytes.end());
    directory.keys.push_back(key_of(i));
    // The range is half-open, from start up to but not including the end, in offsets from the
    // start of the file.
    directory.values.push_back({start, written.bytes.size()});
  }
  auto sstable = write_sstable(directory);
  if (!sstable) return std::unexpected(sstable.error());

  // Must be read before the directory is appended, while the size is still the end of the columns.
  written.directory_offset = written.bytes.size();
  written.directory_length = sstable->bytes.size();
  written.bytes.insert(written.bytes.end(), sstable->bytes.begin(), sstable->bytes.end());
  // The directory starts at the file size less the 20 footer bytes less this length.
  put_le(written.bytes, written.directory_length, 8);
  put_le(written.bytes, input.num_rows, 4);
  put_le(written.bytes, input.format_version, 4);
  put_le(written.bytes, input.magic, 4);
  return written;
}

}  // namespace orvalin::kit
