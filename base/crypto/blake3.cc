#include "base/crypto/blake3.h"

namespace tolvaran {

Blake3Hasher::Blake3Hasher() { blake3_hasher_init(&state_); }

Blake3Hasher Blake3Hasher::keyed(const Key32& key) {
  Blake3Hasher hasher;
  blake3_hasher_init_keyed(&hasher.state_, key.data());
  return hasher;
}

void Blake3Hasher::update(Bytes input) {
  // An empty span may carry a null pointer; the C code copies nothing then, but skip it anyway.
  if (!input.empty()) blake3_hasher_update(&state_, input.data(), input.size());
}

Digest32 Blake3Hasher::finalize() const {
  Digest32 digest;
  blake3_hasher_finalize(&state_, digest.data(), digest.size());
  return digest;
}

void Blake3Hasher::finalize_xof(std::uint64_t seek, std::span<std::uint8_t> out) const {
  if (!out.empty()) blake3_hasher_finalize_seek(&state_, seek, out.data(), out.size());
}

Digest32 blake3_hash(Bytes input) {
  Blake3Hasher hasher;
  hasher.update(input);
  return hasher.finalize();
}

}  // namespace tolvaran
