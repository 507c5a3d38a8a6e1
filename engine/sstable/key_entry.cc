#include "engine/sstable/key_entry.h"

#include "engine/sstable/sstable_vint.h"

namespace orvalin {

std::optional<KeyEntry> read_key_entry(tolvaran::Bytes payload, std::size_t& pos, std::size_t previous_length) {
  if (pos >= payload.size()) return std::nullopt;
  const std::uint8_t header = payload[pos++];
  std::uint64_t prefix = header & 0x0F;
  std::uint64_t suffix = header >> 4;
  if (header == kKeyEntryEscape) {
    const auto escaped_prefix = read_sstable_vint(payload, pos);
    if (!escaped_prefix) return std::nullopt;
    const auto escaped_suffix = read_sstable_vint(payload, pos);
    if (!escaped_suffix) return std::nullopt;
    prefix = *escaped_prefix;
    suffix = *escaped_suffix;
  }
  if (prefix > previous_length || suffix > payload.size() - pos) return std::nullopt;
  KeyEntry entry{static_cast<std::size_t>(prefix), payload.subspan(pos, static_cast<std::size_t>(suffix))};
  pos += entry.suffix.size();
  return entry;
}

}  // namespace orvalin
