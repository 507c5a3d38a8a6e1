#include "base/crypto/ed25519.h"

#include <sodium.h>

#include <cstdlib>

namespace tolvaran {
namespace {

// sodium_init is itself thread-safe and idempotent; the static makes later calls free.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Signing has no way to report failure; a library that cannot start is a broken installation.
void require_sodium() {
  if (!sodium_ready()) std::abort();
}

}  // namespace

bool ed25519_public_key_is_valid(const Ed25519PublicKey& key) {
  if (!sodium_ready()) return false;
  // Rejects encodings off the curve, small-order points and points outside the main subgroup.
  return crypto_core_ed25519_is_valid_point(key.data()) == 1;
}

bool ed25519_verify_strict(const Ed25519PublicKey& key, Bytes message, const Ed25519Signature& signature) {
  // The verifier refuses small-order keys itself but accepts keys with a small-order
  // component; the subgroup check closes that gap.
  if (!ed25519_public_key_is_valid(key)) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

Ed25519PublicKey ed25519_public_key_from_seed(const Ed25519Seed& seed) {
  require_sodium();
  Ed25519PublicKey public_key;
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(public_key.data(), secret_key, seed.data());
  sodium_memzero(secret_key, sizeof secret_key);
  return public_key;
}

Ed25519Signature ed25519_sign(const Ed25519Seed& seed, Bytes message) {
  require_sodium();
  Ed25519PublicKey public_key;
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(public_key.data(), secret_key, seed.data());
  Ed25519Signature signature;
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_key);
  sodium_memzero(secret_key, sizeof secret_key);
  return signature;
}

}  // namespace tolvaran
