#include "engine/sstable/sstable_vint.h"

namespace orvalin {

std::optional<std::uint64_t> read_sstable_vint(tolvaran::Bytes data, std::size_t& pos) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kMaxSSTableVIntBytes; ++i) {
    if (pos >= data.size()) return std::nullopt;
    const std::uint8_t byte = data[pos++];
    // The tenth group starts at bit 63: only its lowest bit fits.
    if (i == kMaxSSTableVIntBytes - 1 && (byte & 0x7F) > 1) return std::nullopt;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

}  // namespace orvalin
