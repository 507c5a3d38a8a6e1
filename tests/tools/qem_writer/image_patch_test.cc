// Patching built images: resealing after edits and replacing a section with crafted bytes.
#include <gtest/gtest.h>

#include "base/crypto/ed25519.h"
#include "tests/tools/module_decoder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/image_patch.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/section_encoding.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::testing {
namespace {

using writer::ModuleDescription;

// Edits finished images byte by byte and checks that refresh_digest and resign make them
// consistent again. The digest sits in bytes 96 to 127 and is computed with those bytes set to
// zero; a signed image has 64 more bytes at the end, which sign the digest and are not covered by
// it. The digest therefore has to be renewed before the signature. The helpers recompute both
// independently of the writer, starting with this fixed seed, whose text mixes upper and lower
// case and has space around it.
Ed25519Seed test_seed() {
  auto seed = writer::parse_seed_hex("  000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F\n");
  EXPECT_TRUE(seed) << seed.error().message;
  return seed ? *seed : Ed25519Seed{};
}

// Works on a copy, since the digest field must be zero while hashing and the image itself has to
// stay as it is. The caller passes the end: the full size when unsigned, 64 bytes less when
// signed.
bool digest_matches(Bytes image, std::size_t end) {
  ByteVector copy(image.begin(), image.begin() + end);
  std::fill(copy.begin() + 96, copy.begin() + 128, 0);
  const Digest32 digest = blake3_hash(copy);
  return std::equal(digest.begin(), digest.end(), image.begin() + 96);
}

Ed25519Signature trailing_signature(Bytes image) {
  Ed25519Signature signature;
  std::copy(image.end() - 64, image.end(), signature.begin());
  return signature;
}

TEST(ImagePatch, RefreshDigestAfterAnEditHonoursTheSignedFlag) {
  auto built = writer::build_module(small_module());
  ASSERT_TRUE(built);
  std::vector<std::uint8_t> image = built->image;
  const auto* names = built->section(8);
  image[names->entry_offset + 24] ^= 1;  // the entity table's row count
  // Shows that the edit really broke the digest, so the success after refresh_digest means
  // something.
  EXPECT_FALSE(digest_matches(image, image.size()));
  ASSERT_TRUE(writer::refresh_digest(image));
  EXPECT_TRUE(digest_matches(image, image.size()));

  // Set the signed flag by hand: the digest now ends 64 bytes before the end.
  image[12] |= 1;
  ASSERT_TRUE(writer::refresh_digest(image));
  EXPECT_TRUE(digest_matches(image, image.size() - 64));
}

TEST(ImagePatch, ResignKeepsASignedImageVerifiable) {
  ModuleDescription description = small_module();
  description.signing_seed = test_seed();
  auto built = writer::build_module(description);
  ASSERT_TRUE(built);
  std::vector<std::uint8_t> image = built->image;
  const Ed25519PublicKey key = ed25519_public_key_from_seed(test_seed());

  // Flips one bit in the stored metadata section, which lies in the part the digest covers.
  image[built->section(1)->offset] ^= 0x80;
  ASSERT_TRUE(writer::resign(image, test_seed()));
  EXPECT_TRUE(digest_matches(image, image.size() - 64));
  // The signature is made over the 32 digest bytes, not over the whole image.
  EXPECT_TRUE(ed25519_verify_strict(key, Bytes(image).subspan(96, 32), trailing_signature(image)));

  // refresh_digest alone leaves the old signature, which no longer matches.
  image[built->section(1)->offset] ^= 0x80;
  // The second flip restores the original byte, so the digest returns to its first value while the
  // last 64 bytes still sign the digest of the edited image.
  ASSERT_TRUE(writer::refresh_digest(image));
  EXPECT_FALSE(ed25519_verify_strict(key, Bytes(image).subspan(96, 32), trailing_signature(image)));
}

TEST(ImagePatch, RefusesImagesItCannotSeal) {
  auto built = writer::build_module(small_module());
  ASSERT_TRUE(built);
  std::vector<std::uint8_t> image = built->image;
  EXPECT_FALSE(writer::resign(image, test_seed())) << "not flagged as signed";

  // The digest field ends at byte 128, so 127 bytes are one too few. With the signed flag, 64 more
  // are needed: 128 + 64 = 192, and 191 is refused.
  std::vector<std::uint8_t> short_image(127, 0);
  EXPECT_FALSE(writer::refresh_digest(short_image));
  std::vector<std::uint8_t> signed_short(191, 0);
  signed_short[12] = 1;
  EXPECT_FALSE(writer::refresh_digest(signed_short));
}

TEST(ImagePatch, CraftedVocabularyReplacesSectionThree) {
  auto first = writer::build_module(small_module());
  ASSERT_TRUE(first);
  // Word 2 is empty and word 3 starts with punctuation.
  writer::ByteVector vocabulary;
  writer::append_u32_le(vocabulary, 3);
  for (const std::string_view word : {"alpha", "", "-beta"}) {
    // Each word is its length followed by its text, after a 32-bit count. The lengths 5, 0 and 5
    // take one byte each, so the vocabulary is 4 + 6 + 1 + 6 = 17 bytes.
    writer::append_leb128(vocabulary, word.size());
    writer::append_text(vocabulary, word);
  }
  auto payload = writer::encode_compressed_section(3, vocabulary, default_module_key(), first->salt);
  ASSERT_TRUE(payload) << payload.error().message;

  ModuleDescription description = small_module();
  // The section key is derived from the module key and the salt. The payload was encoded with the
  // first build's salt, so the second build must be held to the same one or the section would not
  // decode.
  description.header.salt = first->salt;
  description.section_overrides = {{3, *payload, 0}};
  auto built = writer::build_module(description);
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(decode_section(built->image, 3, built->section_key, true), vocabulary);
  EXPECT_TRUE(digest_matches(built->image, built->image.size()));
}

}  // namespace
}  // namespace tolvaran::testing
