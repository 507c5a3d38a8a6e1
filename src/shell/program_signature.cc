/*
 * Decides whether a program file carries a valid publisher signature. The signature covers a
 * digest, not the file itself: context, optional version and file contents go through one hasher,
 * and the Ed25519 check runs on the result. The public functions of both schemes only choose
 * context and version, and meet in the two private verify overloads. For a program copy, the
 * version text leads to the program and its signature file, and the open program file is moved
 * along to the result so that it is opened only once.
 */
#include "src/shell/program_signature.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/text/hex.h"
#include "base/crypto/ed25519.h"
#include "base/text/unicode.h"
#include "src/modules/module_verify.h"
#include "src/shell/program_copies.h"

namespace tolvaran {
namespace {

constexpr std::string_view kContextV1 = TOLVARAN_PROGRAM_CONTEXT_V1;
constexpr std::string_view kContextV2 = TOLVARAN_PROGRAM_CONTEXT_V2;
// One character short of the context size, because make_context fills the array from the front and
// leaves the final byte zero.
static_assert(kContextV1.size() == kProgramSignatureContextSize - 1, "program context v1 must be 19 characters");
static_assert(kContextV2.size() == kProgramSignatureContextSize - 1, "program context v2 must be 19 characters");
// The context is hashed first, so different contexts keep a signature made for one scheme from
// passing as the other.
static_assert(kContextV1 != kContextV2, "the two program contexts must differ");

constexpr ProgramSignatureContext make_context(std::string_view text) {
  ProgramSignatureContext context{};  // the last byte stays zero
  for (std::size_t i = 0; i < text.size(); ++i) context[i] = static_cast<std::uint8_t>(text[i]);
  return context;
}

std::optional<Ed25519Signature> decode_signature(std::string_view text) {
  auto bytes = decode_hex(text);
  Ed25519Signature signature;
  // The length must match before the copy below, whose target has a fixed size: 128 digits give 64
  // bytes and fit, 126 give 63 and are refused.
  if (!bytes || bytes->size() != signature.size()) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), signature.begin());
  return signature;
}

bool verify(const ProgramFile& file, const ProgramSignatureContext& context, std::optional<std::string_view> version,
            std::string_view signature_text) {
  const auto signature = decode_signature(signature_text);
  if (!signature) return false;
  const auto digest = hash_program_file(file, context, version);
  return digest && ed25519_verify_strict(publisher_public_key(), *digest, *signature);
}

bool verify(const std::filesystem::path& path, const ProgramSignatureContext& context,
            std::optional<std::string_view> version, std::string_view signature_text) {
  if (!decode_signature(signature_text)) return false;  // refuse before touching the file
  auto file = ProgramFile::open(path);
  return file && verify(*file, context, version, signature_text);
}

// A signature text is 128 digits and some white space; a larger file is not one, and reading
// it would let a planted file (or a link to an endless device) stall the check.
constexpr std::size_t kSignatureFileLimit = 65'536;

// The signature file's text; nothing when it is missing, not a regular file, unreadable or
// larger than the limit. Opening through ProgramFile keeps a planted pipe from blocking.
std::optional<std::string> read_signature_text(const std::filesystem::path& path) {
  auto file = ProgramFile::open(path);
  if (!file) return std::nullopt;
  // The extra byte tells a full file from an oversized one. At exactly 65,536 bytes one byte of
  // room is left, the next read gives 0 and the text is taken; at 65,537 the limit test refuses
  // it. So no read is made with an empty span, whose 0 would look like the end of the file.
  std::string text(kSignatureFileLimit + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    auto n = file->read_at(used, std::span(reinterpret_cast<std::uint8_t*>(text.data()) + used, text.size() - used));
    if (!n) return std::nullopt;
    if (*n == 0) break;
    used += *n;
    if (used > kSignatureFileLimit) return std::nullopt;
  }
  text.resize(used);
  return text;
}

std::filesystem::path append_to_name(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  // Plain concatenation without a separator. Replacing the extension would cut off the last
  // version part, since .3 is the extension of a name ending in 1.2.3.
  out += suffix;
  return out;
}

}  // namespace

const ProgramSignatureContext& program_signature_context_v1() {
  static constexpr ProgramSignatureContext context = make_context(kContextV1);
  return context;
}

const ProgramSignatureContext& program_signature_context_v2() {
  static constexpr ProgramSignatureContext context = make_context(kContextV2);
  return context;
}

std::optional<std::vector<std::uint8_t>> decode_hex(std::string_view text) {
  // Trimmed before counting, so a final newline does not matter: 129 characters become 128 digits
  // and then 64 bytes.
  text = trim_white_space(text);
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size() / 2);
  if (!tolvaran::decode_hex(text, bytes)) return std::nullopt;
  return bytes;
}

Result<Digest32> hash_program_file(const ProgramFile& file, const ProgramSignatureContext& context,
                                   std::optional<std::string_view> version) {
  Blake3Hasher hasher;
  hasher.update(context);
  if (version) {
    hasher.update(Bytes(reinterpret_cast<const std::uint8_t*>(version->data()), version->size()));
    // The zero byte marks where the version ends. Without it, version 1.2.3 with a file starting
    // with 4 and version 1.2.34 with the same file less that 4 would feed the same bytes to the
    // hasher.
    const std::uint8_t zero = 0;
    hasher.update(Bytes(&zero, 1));
  }
  std::vector<std::uint8_t> buffer(kProgramHashBufferSize, 0);
  std::uint64_t offset = 0;
  for (;;) {
    auto n = file.read_at(offset, buffer);
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n == 0) return hasher.finalize();
    // A read may fill only part of the buffer, and what follows is left from an earlier block, so
    // just the first *n bytes count. A file of 600,000 bytes takes at least three such reads, then
    // one that gives 0.
    hasher.update(Bytes(buffer.data(), *n));
    offset += *n;
  }
}

Result<Digest32> hash_program_file(const std::filesystem::path& path, const ProgramSignatureContext& context,
                                   std::optional<std::string_view> version) {
  auto file = ProgramFile::open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return hash_program_file(*file, context, version);
}

bool verify_program_signature_v2(const std::filesystem::path& path, std::string_view version,
                                 std::string_view signature_text) {
  return verify(path, program_signature_context_v2(), version, signature_text);
}

bool verify_program_signature_v2(const ProgramFile& file, std::string_view version, std::string_view signature_text) {
  return verify(file, program_signature_context_v2(), version, signature_text);
}

bool verify_program_signature_v1(const std::filesystem::path& path, std::string_view signature_text) {
  // No version leaves out its zero byte too; an empty version would still add that byte and give
  // another digest.
  return verify(path, program_signature_context_v1(), std::nullopt, signature_text);
}

bool verify_program_signature_v1(const ProgramFile& file, std::string_view signature_text) {
  return verify(file, program_signature_context_v1(), std::nullopt, signature_text);
}

std::filesystem::path make_sig2_path(const std::filesystem::path& path) { return append_to_name(path, ".sig2"); }
std::filesystem::path make_sig_path(const std::filesystem::path& path) { return append_to_name(path, ".sig"); }

std::optional<ProgramCopyCandidate> open_program_copy(const std::filesystem::path& folder, std::string_view version) {
  // A plain version holds only digits and dots, so the file name built from it has no path
  // separator and stays in the folder.
  if (!is_plain_version(version)) return std::nullopt;
  const std::filesystem::path path = folder / program_copy_file_name(version);
  auto signature_text = read_signature_text(make_sig2_path(path));
  if (!signature_text || !is_valid_utf8(*signature_text)) return std::nullopt;
  // One descriptor from here on: the regular-file check, the hash and any later start all
  // see the same file.
  auto file = ProgramFile::open(path);
  if (!file) return std::nullopt;
  return ProgramCopyCandidate{path, std::move(*file), std::move(*signature_text)};
}

std::optional<VerifiedProgramCopy> find_verified_program_copy(const std::filesystem::path& folder,
                                                              std::string_view version) {
  auto candidate = open_program_copy(folder, version);
  // The version hashed is the text used in the file name, so a copy renamed to another version no
  // longer verifies, even with its signature file renamed to match.
  if (!candidate || !verify_program_signature_v2(candidate->file, version, candidate->signature_text))
    return std::nullopt;
  return VerifiedProgramCopy{std::move(candidate->path), std::move(candidate->file)};
}

}  // namespace tolvaran
