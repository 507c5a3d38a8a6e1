#pragma once
// Ed25519 (RFC 8032) in the strict form: canonical scalars only; small-order public keys
// and R points are refused; the equation is checked without the cofactor.
#include <array>
#include <cstdint>

#include "base/bytes/byte_reader.h"

namespace tolvaran {

using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Seed = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

// True when the key decodes to a point of the prime-order subgroup that is not of small order.
bool ed25519_public_key_is_valid(const Ed25519PublicKey& key);

// True only for a valid signature of `message` under `key`; false for invalid keys too.
bool ed25519_verify_strict(const Ed25519PublicKey& key, Bytes message, const Ed25519Signature& signature);

// Signing is used by the module writer and by tests, never by the program itself.
Ed25519PublicKey ed25519_public_key_from_seed(const Ed25519Seed& seed);
Ed25519Signature ed25519_sign(const Ed25519Seed& seed, Bytes message);

}  // namespace tolvaran
