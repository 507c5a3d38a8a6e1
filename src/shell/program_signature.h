#pragma once
// Program signatures: the two schemes over a program file's digest, the signature files
// beside a program copy, and the check that decides whether a copy may be run.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/crypto/blake3.h"
#include "base/error.h"
#include "base/platform/process.h"

namespace tolvaran {

// 19 printable ASCII characters and a zero byte; set at build time.
inline constexpr std::size_t kProgramSignatureContextSize = 20;
using ProgramSignatureContext = std::array<std::uint8_t, kProgramSignatureContextSize>;
const ProgramSignatureContext& program_signature_context_v1();
const ProgramSignatureContext& program_signature_context_v2();

// Files are hashed through one buffer of this size, never read whole.
inline constexpr std::size_t kProgramHashBufferSize = 262'144;

// A program copy whose ".sig2" signature verified, still open on the descriptor that was
// hashed; start it through `file` so that exactly the checked bytes run.
struct VerifiedProgramCopy {
  std::filesystem::path path;
  ProgramFile file;
};

// Hexadecimal with surrounding White_Space ignored, either letter case; nothing for anything
// else. Empty (or white-space-only) text gives an empty byte string.
std::optional<std::vector<std::uint8_t>> decode_hex(std::string_view text);

// BLAKE3 over context, then (when given) the version's bytes and a zero byte, then the file.
Result<Digest32> hash_program_file(const std::filesystem::path& path, const ProgramSignatureContext& context,
                                   std::optional<std::string_view> version);
Result<Digest32> hash_program_file(const ProgramFile& file, const ProgramSignatureContext& context,
                                   std::optional<std::string_view> version);

// True only when the signature text decodes to 64 bytes and verifies under the publisher key.
// The file is hashed only after the text has decoded. Never an error.
bool verify_program_signature_v2(const std::filesystem::path& path, std::string_view version,
                                 std::string_view signature_text);
bool verify_program_signature_v2(const ProgramFile& file, std::string_view version, std::string_view signature_text);
bool verify_program_signature_v1(const std::filesystem::path& path, std::string_view signature_text);
bool verify_program_signature_v1(const ProgramFile& file, std::string_view signature_text);

// The path with ".sig2" or ".sig" appended to its last component.
std::filesystem::path make_sig2_path(const std::filesystem::path& path);
std::filesystem::path make_sig_path(const std::filesystem::path& path);

// The copy of `version` in `folder`, open for checking, with the text of its ".sig2" file;
// nothing when the version is not a plain one, or either file is missing, not a regular file,
// unreadable, or (the signature) too large or not UTF-8. Nothing is verified here.
struct ProgramCopyCandidate {
  std::filesystem::path path;
  ProgramFile file;
  std::string signature_text;
};
std::optional<ProgramCopyCandidate> open_program_copy(const std::filesystem::path& folder, std::string_view version);

// The copy of `version` in `folder` when its ".sig2" signature verifies; nothing otherwise.
// Only the second scheme decides; the ".sig" file is never read.
std::optional<VerifiedProgramCopy> find_verified_program_copy(const std::filesystem::path& folder,
                                                              std::string_view version);

}  // namespace tolvaran
