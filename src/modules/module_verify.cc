#include "src/modules/module_verify.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/platform/files.h"
#include "base/text/hex.h"
#include "src/modules/module_format.h"

namespace tolvaran {
namespace {

constexpr std::size_t kReadPiece = 1 << 20;

// The build checks the key's form; a malformed one would read as all zeros, which never
// verifies.
Ed25519PublicKey parse_hex_key(std::string_view hex) {
  Ed25519PublicKey key{};
  if (!decode_hex(hex, key)) key = {};
  return key;
}

// Zeroes the part of a piece at file position `at` that falls on the header's digest bytes.
void blank_digest_bytes(std::span<std::uint8_t> piece, std::uint64_t at) {
  const std::uint64_t from = std::max<std::uint64_t>(at, qem::kDigestOffset);
  const std::uint64_t to = std::min<std::uint64_t>(at + piece.size(), qem::kDigestOffset + qem::kDigestSize);
  if (from < to) std::memset(piece.data() + (from - at), 0, to - from);
}

enum class DiskDigest { kComputed, kCannotOpen, kUnreadable };

// Hashes the first `covered` bytes of the file on disk, the digest bytes taken as zeros. The
// rest of the file must be `tail` exactly (the loaded signature, or nothing): a file grown or
// re-signed on disk is not the one that was loaded, and would not open as it is.
DiskDigest digest_from_disk(const std::filesystem::path& path, std::uint64_t covered, Bytes tail, Digest32& out) {
  auto file = ReadFile::open(path);
  if (!file) return DiskDigest::kCannotOpen;
  Blake3Hasher hasher;
  std::vector<std::uint8_t> buffer(kReadPiece);
  std::uint64_t done = 0;
  while (done < covered) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, covered - done));
    auto got = file->read(std::span(buffer).first(want));
    if (!got || *got == 0) return DiskDigest::kUnreadable;
    std::span<std::uint8_t> piece = std::span(buffer).first(*got);
    blank_digest_bytes(piece, done);
    hasher.update(piece);
    done += *got;
  }
  std::vector<std::uint8_t> rest;
  while (rest.size() <= tail.size()) {
    auto got = file->read(std::span(buffer).first(tail.size() + 1 - rest.size()));
    if (!got) return DiskDigest::kUnreadable;
    if (*got == 0) break;
    rest.insert(rest.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
  }
  if (!std::equal(rest.begin(), rest.end(), tail.begin(), tail.end())) return DiskDigest::kUnreadable;
  out = hasher.finalize();
  return DiskDigest::kComputed;
}

Digest32 digest_from_mapping(Bytes bytes, std::uint64_t covered) {
  static constexpr std::array<std::uint8_t, qem::kDigestSize> kZeros{};
  Blake3Hasher hasher;
  hasher.update(bytes.first(qem::kDigestOffset));
  hasher.update(kZeros);
  hasher.update(bytes.subspan(qem::kDigestOffset + qem::kDigestSize, covered - qem::kDigestOffset - qem::kDigestSize));
  return hasher.finalize();
}

ModuleSignatureStatus check(const ModuleFile& module, const Ed25519PublicKey& publisher_key) {
  const Bytes bytes = module.mapping->bytes();
  const std::uint64_t length = bytes.size();
  const std::uint64_t covered =
      module.is_signed ? (length < qem::kSignatureSize ? 0 : length - qem::kSignatureSize) : length;
  if (covered < qem::kShortHeaderSize) return ModuleSignatureStatus::kModifiedOrDamaged;

  // The file on disk decides; the mapping stands in only when the file is gone. A file that
  // opens but is shorter or longer than the mapping, or fails to read, is damaged.
  Digest32 digest;
  switch (digest_from_disk(module.path, covered, bytes.subspan(covered), digest)) {
    case DiskDigest::kComputed: break;
    case DiskDigest::kUnreadable: return ModuleSignatureStatus::kModifiedOrDamaged;
    case DiskDigest::kCannotOpen: digest = digest_from_mapping(bytes, covered); break;
  }
  if (!std::equal(digest.begin(), digest.end(), bytes.begin() + qem::kDigestOffset))
    return ModuleSignatureStatus::kModifiedOrDamaged;
  if (!module.is_signed) return ModuleSignatureStatus::kUnsigned;
  if (!ed25519_public_key_is_valid(publisher_key)) return ModuleSignatureStatus::kNotSignedByPublisher;
  Ed25519Signature signature;
  std::copy_n(bytes.begin() + covered, signature.size(), signature.begin());
  return ed25519_verify_strict(publisher_key, digest, signature) ? ModuleSignatureStatus::kVerified
                                                                 : ModuleSignatureStatus::kNotSignedByPublisher;
}

}  // namespace

const Ed25519PublicKey& publisher_public_key() {
  static const Ed25519PublicKey key = parse_hex_key(TOLVARAN_PUBLISHER_KEY_HEX);
  return key;
}

ModuleSignatureStatus verify_module_file(const ModuleFile& module, const Ed25519PublicKey& publisher_key) {
  const ModuleSignatureStatus status = check(module, publisher_key);
  module.set_signature_status(status);
  return status;
}

ModuleSignatureStatus verify_module_file(const ModuleFile& module) {
  return verify_module_file(module, publisher_public_key());
}

}  // namespace tolvaran
