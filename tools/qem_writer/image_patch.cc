/*
 * Computes the digest of a module image and writes it, alone or with a signature, into the image
 * in place. The signature covers the digest rather than the image bytes, so the digest has to be
 * final before signing. The signed bit decides where the hashed range ends, so it must be set
 * before either step runs.
 */
#include "tools/qem_writer/image_patch.h"

#include <algorithm>

#include "src/modules/module_format.h"

namespace tolvaran::writer {
namespace {

bool is_signed(Bytes image) {
  return image.size() > qem::kFlagsOffset && (image[qem::kFlagsOffset] & qem::kSignedFlag) != 0;
}

}  // namespace

Result<Digest32> compute_digest(Bytes image) {
  const std::size_t trailer = is_signed(image) ? qem::kSignatureSize : 0;
  if (image.size() < qem::kShortHeaderSize + trailer) return fail("the image is too short for a digest");
  const std::size_t end = image.size() - trailer;
  // Zeros stand in for the stored digest, so the result does not depend on what that field holds
  // and refreshing twice gives the same bytes.
  const std::array<std::uint8_t, qem::kDigestSize> zeros{};
  Blake3Hasher hasher;
  hasher.update(image.first(qem::kDigestOffset));
  hasher.update(zeros);
  hasher.update(image.subspan(qem::kDigestOffset + qem::kDigestSize, end - qem::kDigestOffset - qem::kDigestSize));
  return hasher.finalize();
}

Result<void> refresh_digest(std::vector<std::uint8_t>& image) {
  auto digest = compute_digest(image);
  if (!digest) return std::unexpected(digest.error());
  std::copy(digest->begin(), digest->end(), image.begin() + qem::kDigestOffset);
  return {};
}

Result<void> resign(std::vector<std::uint8_t>& image, const Ed25519Seed& seed) {
  if (!is_signed(image)) return fail("the image is not flagged as signed");
  auto digest = compute_digest(image);
  if (!digest) return std::unexpected(digest.error());
  std::copy(digest->begin(), digest->end(), image.begin() + qem::kDigestOffset);
  const Ed25519Signature signature = ed25519_sign(seed, *digest);
  // The trailer lies outside the hashed range, so writing it leaves the digest just stored valid.
  std::copy(signature.begin(), signature.end(), image.end() - qem::kSignatureSize);
  return {};
}

}  // namespace tolvaran::writer
