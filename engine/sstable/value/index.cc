#include "engine/sstable/value/index.h"

#include "engine/sstable/sstable_vint.h"

namespace orvalin {

bool read_block_address_values(tolvaran::Bytes payload, std::size_t& pos, std::vector<BlockAddress>& out) {
  out.clear();
  const auto count = read_sstable_vint(payload, pos);
  if (!count) return false;
  auto start = read_sstable_vint(payload, pos);
  if (!start) return false;
  // Each pair takes at least two bytes, so a count beyond the bytes left is damage, and the
  // reservation stays within the payload's size.
  if (*count > (payload.size() - pos) / 2) return false;
  out.reserve(static_cast<std::size_t>(*count));
  std::uint64_t ordinal = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto length = read_sstable_vint(payload, pos);
    if (!length) return false;
    const auto delta = read_sstable_vint(payload, pos);
    if (!delta) return false;
    ordinal += *delta;
    out.push_back({*start, *start + *length, ordinal});
    *start += *length;
  }
  return true;
}

}  // namespace orvalin
