#pragma once
// BLAKE3 hashing: plain and keyed, incremental updates and extendable output.
#include <array>
#include <cstdint>
#include <span>

#include <blake3.h>

#include "base/bytes/byte_reader.h"

namespace tolvaran {

using Digest32 = std::array<std::uint8_t, 32>;
using Key32 = std::array<std::uint8_t, 32>;

class Blake3Hasher {
 public:
  Blake3Hasher();                                  // plain hash
  static Blake3Hasher keyed(const Key32& key);     // keyed hash
  void update(Bytes input);
  Digest32 finalize() const;
  // Writes out.size() bytes of the extendable output starting at output position `seek`.
  void finalize_xof(std::uint64_t seek, std::span<std::uint8_t> out) const;

 private:
  blake3_hasher state_;
};

Digest32 blake3_hash(Bytes input);

}  // namespace tolvaran
