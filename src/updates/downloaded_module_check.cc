/*
 * Judges a file in one forward pass: header, body, signature, then a probe for the end. The digest
 * is built up along the way, and the signature is verified last, over that digest. Each failed
 * step returns its own status at once, so kVerified is reached only when all of them hold.
 */
#include "src/updates/downloaded_module_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/crypto/blake3.h"
#include "base/platform/files.h"
#include "src/modules/module_format.h"

namespace tolvaran {

namespace {

// Bounds the memory used to 1 MiB, whatever the module's size.
constexpr std::size_t kReadPiece = 1 << 20;

// Reads exactly out.size() bytes; false at an early end or a read failure.
bool read_exactly(ReadFile& file, std::span<std::uint8_t> out) {
  while (!out.empty()) {
    const auto got = file.read(out);
    // A read may deliver less than asked, so the loop goes on with the part still unfilled.
    if (!got || *got == 0) return false;
    out = out.subspan(*got);
  }
  return true;
}

}  // namespace

ModuleSignatureStatus check_downloaded_module(const std::filesystem::path& path, const Ed25519PublicKey& publisher_key) {
  const auto size = read_file_size(path);
  auto file = ReadFile::open(path);
  if (!size || !file) return ModuleSignatureStatus::kModifiedOrDamaged;
  if (*size < qem::kShortHeaderSize) return ModuleSignatureStatus::kUnchecked;

  std::array<std::uint8_t, qem::kShortHeaderSize> header{};
  if (!read_exactly(*file, header)) return ModuleSignatureStatus::kModifiedOrDamaged;
  if (!std::equal(qem::kMagic.begin(), qem::kMagic.end(), header.begin())) return ModuleSignatureStatus::kUnchecked;
  if ((header[qem::kFlagsOffset] & qem::kSignedFlag) == 0) return ModuleSignatureStatus::kUnsigned;
  if (*size < qem::kShortHeaderSize + qem::kSignatureSize) return ModuleSignatureStatus::kModifiedOrDamaged;

  // The digest covers everything before the signature, its own bytes taken as zeros.
  const std::uint64_t covered = *size - qem::kSignatureSize;
  std::array<std::uint8_t, qem::kDigestSize> stored{};
  // Must come before the zeroing below, which wipes the stored digest from the header.
  std::copy_n(header.begin() + qem::kDigestOffset, qem::kDigestSize, stored.begin());
  std::memset(header.data() + qem::kDigestOffset, 0, qem::kDigestSize);
  Blake3Hasher hasher;
  hasher.update(header);
  std::vector<std::uint8_t> buffer(kReadPiece);
  // Starts past the header, which is already hashed; the size test above ensures that covered is
  // not smaller than that.
  for (std::uint64_t done = header.size(); done < covered;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, covered - done));
    if (!read_exactly(*file, std::span(buffer).first(want))) return ModuleSignatureStatus::kModifiedOrDamaged;
    hasher.update(std::span<const std::uint8_t>(buffer).first(want));
    done += want;
  }
  Ed25519Signature signature{};
  if (!read_exactly(*file, signature)) return ModuleSignatureStatus::kModifiedOrDamaged;
  std::uint8_t extra = 0;
  const auto more = file->read(std::span(&extra, 1));
  if (!more || *more != 0) return ModuleSignatureStatus::kModifiedOrDamaged;  // the file grew meanwhile

  const Digest32 digest = hasher.finalize();
  // Compared before the signature, so changed bytes are reported as damage and not as another
  // signer.
  if (!std::equal(digest.begin(), digest.end(), stored.begin())) return ModuleSignatureStatus::kModifiedOrDamaged;
  if (!ed25519_public_key_is_valid(publisher_key) || !ed25519_verify_strict(publisher_key, digest, signature))
    return ModuleSignatureStatus::kNotSignedByPublisher;
  return ModuleSignatureStatus::kVerified;
}

}  // namespace tolvaran
