#pragma once
// Recomputing the digest and signature of a module image, for the writer and for tests that
// change bytes of a built image and want it to stay (or become) consistently sealed.
#include <cstdint>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/crypto/blake3.h"
#include "base/crypto/ed25519.h"
#include "base/error.h"

namespace tolvaran::writer {

// BLAKE3 of [0, E) with the digest bytes [96, 128) taken as zeros; E is the length minus 64
// when the flags byte has the signed bit, else the length. Fails when E is below 128.
Result<Digest32> compute_digest(Bytes image);

// Writes compute_digest into bytes [96, 128).
Result<void> refresh_digest(std::vector<std::uint8_t>& image);

// Refreshes the digest and overwrites the last 64 bytes with the signature of the digest.
// Fails unless the image has the signed bit set.
Result<void> resign(std::vector<std::uint8_t>& image, const Ed25519Seed& seed);

}  // namespace tolvaran::writer
