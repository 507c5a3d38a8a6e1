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

// Reads the entry at `pos` of a block payload and moves `pos` past it. The previous key of the
// block is `previous_length` bytes long (0 for a block's first entry). None for damaged data:
// a truncated or oversized number, P longer than the previous key, or S past the payload's end.
std::optional<KeyEntry> read_key_entry(tolvaran::Bytes payload, std::size_t& pos, std::size_t previous_length);

}  // namespace orvalin
