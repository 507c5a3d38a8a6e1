#pragma once
// One key entry of an SSTable block: a header byte, then the suffix. The header packs the
// length P of the prefix shared with the previous key (low nibble) and the suffix length S
// (high nibble); the header byte 1 is an escape followed by P and S as LEB128 numbers.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes/byte_reader.h"

namespace orvalin {

inline constexpr std::uint8_t kKeyEntryEscape = 0x01;

struct KeyEntry {
  std::size_t prefix_length = 0;  // P: bytes kept from the previous key
  tolvaran::Bytes suffix;         // S bytes appended to them, inside the payload
  std::size_t key_length() const { return prefix_length + suffix.size(); }
};

// The escaped form, read by read_key_entry.
std::optional<KeyEntry> read_escaped_key_entry(tolvaran::Bytes payload, std::size_t& pos, std::size_t previous_length);

// Reads the entry at `pos` of a block payload and moves `pos` past it. The previous key of the
// block is `previous_length` bytes long (0 for a block's first entry). None for damaged data:
// a truncated or oversized number, P longer than the previous key, or S past the payload's end.
// Inline: term lookups run it for every key of a block.
inline std::optional<KeyEntry> read_key_entry(tolvaran::Bytes payload, std::size_t& pos, std::size_t previous_length) {
  if (pos >= payload.size()) return std::nullopt;
  const std::uint8_t header = payload[pos];
  if (header == kKeyEntryEscape) [[unlikely]] {
    // Through a copy, so that the caller's position can stay in a register.
    std::size_t at = pos;
    auto entry = read_escaped_key_entry(payload, at, previous_length);
    pos = at;
    return entry;
  }
  const std::size_t prefix = header & 0x0F;
  const std::size_t suffix = header >> 4;
  if (prefix > previous_length || suffix > payload.size() - pos - 1) return std::nullopt;
  KeyEntry entry{prefix, payload.subspan(pos + 1, suffix)};
  pos += 1 + suffix;
  return entry;
}

}  // namespace orvalin
