#include "base/crypto/ed25519.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <string>
#include <string_view>

#include "tests/base/crypto/hex.h"

namespace tolvaran {
namespace {

using testing::array_from_hex;

// RFC 8032, section 7.1, TEST 1: the empty message.
const Ed25519Seed kSeed = array_from_hex<32>("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const Ed25519PublicKey kPublicKey =
    array_from_hex<32>("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const Ed25519Signature kSignature = array_from_hex<64>(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");

// Small-order points: the identity, the point of order 2 (y = -1) and one of order 8.
const Ed25519PublicKey kIdentity =
    array_from_hex<32>("0100000000000000000000000000000000000000000000000000000000000000");
const Ed25519PublicKey kOrderTwo =
    array_from_hex<32>("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
const Ed25519PublicKey kOrderEight =
    array_from_hex<32>("c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a");

Bytes as_bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

TEST(Ed25519, Rfc8032EmptyMessage) {
  EXPECT_TRUE(ed25519_public_key_is_valid(kPublicKey));
  EXPECT_TRUE(ed25519_verify_strict(kPublicKey, {}, kSignature));
  EXPECT_EQ(ed25519_public_key_from_seed(kSeed), kPublicKey);
  EXPECT_EQ(ed25519_sign(kSeed, {}), kSignature);
}

TEST(Ed25519, AnyFlippedBitIsRefused) {
  const std::string_view message = "module directory v2";
  const Ed25519Signature signature = ed25519_sign(kSeed, as_bytes(message));
  ASSERT_TRUE(ed25519_verify_strict(kPublicKey, as_bytes(message), signature));

  // Bits in R, in s (low and high byte), in the key and in the message.
  for (std::size_t bit : {0u, 200u, 256u, 300u, 511u}) {
    Ed25519Signature changed = signature;
    changed[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    EXPECT_FALSE(ed25519_verify_strict(kPublicKey, as_bytes(message), changed)) << "signature bit " << bit;
  }
  Ed25519PublicKey other_key = kPublicKey;
  other_key[5] ^= 0x10;
  EXPECT_FALSE(ed25519_verify_strict(other_key, as_bytes(message), signature));
  std::string other_message(message);
  other_message[3] ^= 0x01;
  EXPECT_FALSE(ed25519_verify_strict(kPublicKey, as_bytes(other_message), signature));
}

TEST(Ed25519, SmallOrderForgeryIsRefused) {
  // With A and R the identity and s = 0, [s]B = R + [h]A holds for every h, so a verifier
  // that skips the small-order checks accepts this for any message.
  Ed25519Signature forgery{};
  std::copy(kIdentity.begin(), kIdentity.end(), forgery.begin());
  for (std::string_view message : {"", "pay the bearer", "anything at all"})
    EXPECT_FALSE(ed25519_verify_strict(kIdentity, as_bytes(message), forgery)) << message;

  // A small-order R alone, under a valid key, is refused as well.
  Ed25519Signature small_r = kSignature;
  std::copy(kOrderEight.begin(), kOrderEight.end(), small_r.begin());
  EXPECT_FALSE(ed25519_verify_strict(kPublicKey, {}, small_r));
}

TEST(Ed25519, NonCanonicalScalarIsRefused) {
  // L = 2^252 + 27742317777372353535851937790883648493, little-endian. s + L is the same
  // scalar modulo L, so only the canonical-s check can refuse it.
  const auto order = array_from_hex<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  Ed25519Signature raised = kSignature;
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = raised[32 + i] + order[i] + carry;
    raised[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  ASSERT_EQ(carry, 0u);
  EXPECT_FALSE(ed25519_verify_strict(kPublicKey, {}, raised));
}

// The tests below also call libsodium directly to build hostile inputs.
const bool kSodiumReady = sodium_init() >= 0;

// A + T, with T of order 2: on the curve, not small order, outside the prime-order subgroup.
Ed25519PublicKey mixed_order(const Ed25519PublicKey& key) {
  Ed25519PublicKey out;
  if (!kSodiumReady || crypto_core_ed25519_add(out.data(), key.data(), kOrderTwo.data()) != 0) std::abort();
  return out;
}

TEST(Ed25519, InvalidKeysAreReportedAndNeverVerify) {
  struct Case {
    const char* name;
    Ed25519PublicKey key;
  };
  const Case cases[] = {
      {"identity", kIdentity},
      {"order 2", kOrderTwo},
      {"order 8", kOrderEight},
      {"mixed order", mixed_order(kPublicKey)},
      // y = 2 has no x on the curve.
      {"not on curve", array_from_hex<32>("0200000000000000000000000000000000000000000000000000000000000000")},
      // y = p + 1, a non-canonical encoding of y = 1.
      {"non-canonical y", array_from_hex<32>("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ed25519_public_key_is_valid(c.key)) << c.name;
    EXPECT_FALSE(ed25519_verify_strict(c.key, {}, kSignature)) << c.name;
  }
}

TEST(Ed25519, MixedOrderKeyIsRefusedEvenWhenTheEquationHolds) {
  // Signs for A' = aB + T (T of order 2). The cofactorless equation [s]B = R + [h]A' holds
  // whenever h is even, and libsodium's verifier alone then accepts; the subgroup check must not.
  ASSERT_TRUE(kSodiumReady);
  unsigned char a[crypto_core_ed25519_SCALARBYTES];
  crypto_core_ed25519_scalar_random(a);
  Ed25519PublicKey honest;
  ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(honest.data(), a), 0);
  const Ed25519PublicKey key = mixed_order(honest);
  const std::string_view message = "mixed order";

  for (int attempt = 0; attempt < 64; ++attempt) {
    unsigned char r[crypto_core_ed25519_SCALARBYTES];
    crypto_core_ed25519_scalar_random(r);
    Ed25519Signature signature;
    ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(signature.data(), r), 0);

    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    crypto_hash_sha512_update(&state, signature.data(), 32);
    crypto_hash_sha512_update(&state, key.data(), key.size());
    crypto_hash_sha512_update(&state, as_bytes(message).data(), message.size());
    crypto_hash_sha512_final(&state, digest);
    unsigned char h[crypto_core_ed25519_SCALARBYTES];
    crypto_core_ed25519_scalar_reduce(h, digest);
    if (h[0] & 1) continue;  // odd h leaves a T term; try another nonce

    unsigned char ha[crypto_core_ed25519_SCALARBYTES];
    crypto_core_ed25519_scalar_mul(ha, h, a);
    crypto_core_ed25519_scalar_add(signature.data() + 32, r, ha);

    ASSERT_EQ(crypto_sign_verify_detached(signature.data(), as_bytes(message).data(), message.size(), key.data()), 0)
        << "the forged signature should satisfy the plain equation";
    EXPECT_FALSE(ed25519_verify_strict(key, as_bytes(message), signature));
    return;
  }
  FAIL() << "no even h in 64 attempts";
}

TEST(Ed25519, DevelopmentKeyMatchesBuiltInPublisherKey) {
  std::ifstream file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex");
  std::string seed_hex;
  file >> seed_hex;
  const auto seed = array_from_hex<32>(seed_hex);
  EXPECT_EQ(ed25519_public_key_from_seed(seed), array_from_hex<32>(TOLVARAN_PUBLISHER_KEY_HEX));
}

}  // namespace
}  // namespace tolvaran
