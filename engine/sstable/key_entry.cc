/*
 * Decodes the escaped form of a key entry, whose suffix is a view into the payload.
 */
#include "engine/sstable/key_entry.h"

#include "engine/sstable/sstable_vint.h"

namespace orvalin {

std::optional<KeyEntry> read_escaped_key_entry(tolvaran::Bytes payload, std::size_t& pos, std::size_t previous_length) {
  ++pos;  // the escape byte
  const auto prefix = read_sstable_vint(payload, pos);
  if (!prefix) return std::nullopt;
  const auto suffix = read_sstable_vint(payload, pos);
  if (!suffix) return std::nullopt;
  // Comparing with the bytes left, rather than adding to pos, cannot overflow, and it precedes the
  // casts to size_t.
  if (*prefix > previous_length || *suffix > payload.size() - pos) return std::nullopt;
  KeyEntry entry{static_cast<std::size_t>(*prefix), payload.subspan(pos, static_cast<std::size_t>(*suffix))};
  pos += entry.suffix.size();
  return entry;
}

}  // namespace orvalin
