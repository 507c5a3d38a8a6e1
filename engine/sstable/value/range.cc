#include "engine/sstable/value/range.h"

#include "engine/sstable/sstable_vint.h"

namespace orvalin {

bool read_byte_range_values(tolvaran::Bytes payload, std::size_t& pos, std::vector<ByteRange>& out) {
  out.clear();
  const auto count = read_sstable_vint(payload, pos);
  if (!count) return false;
  if (*count == 0) return true;
  auto boundary = read_sstable_vint(payload, pos);
  if (!boundary) return false;
  // Each delta takes at least one byte: a count beyond the bytes left is damage.
  if (*count - 1 > payload.size() - pos) return false;
  out.reserve(static_cast<std::size_t>(*count - 1));
  for (std::uint64_t i = 1; i < *count; ++i) {
    const auto delta = read_sstable_vint(payload, pos);
    if (!delta) return false;
    out.push_back({*boundary, *boundary + *delta});
    *boundary += *delta;
  }
  return true;
}

}  // namespace orvalin
