/*
 * Signs byte vectors with the development key and places them as program copies, so that tests of
 * lookup, checking and starting work on files they made themselves. sign_v1 and sign_v2 both go
 * through sign_program and differ in the context text and in whether a version is mixed in.
 * place_copy writes the program into the test's folder and, unless told otherwise, its ".sig2"
 * text beside it.
 */
#pragma once
// Program copies signed with the development key, placed in a per-test folder.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/crypto/blake3.h"
#include "base/crypto/ed25519.h"
#include "src/shell/program_copies.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::testing {

// The digest is built here from its definition, independently of hash_program_file.
inline std::string sign_program(const std::vector<std::uint8_t>& file, std::string_view context19,
                                std::optional<std::string_view> version) {
  // The seed is read on the first call and kept for the later ones.
  static const Ed25519Seed seed =
      writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex").value();
  std::vector<std::uint8_t> message(context19.begin(), context19.end());
  message.push_back(0);
  if (version) {
    message.insert(message.end(), version->begin(), version->end());
    // The zero byte marks where the version ends. Without it, version "0.6.0" before a file "1x"
    // would give the same message as "0.6.01" before a file "x".
    message.push_back(0);
  }
  message.insert(message.end(), file.begin(), file.end());
  const Digest32 digest = blake3_hash(message);
  std::string text;
  // Two hex digits per byte, so the 64 bytes of an Ed25519 signature become 128 characters.
  for (const std::uint8_t b : ed25519_sign(seed, digest)) text += fmt::format("{:02x}", b);
  return text;
}

inline std::string sign_v2(const std::vector<std::uint8_t>& file, std::string_view version) {
  return sign_program(file, TOLVARAN_PROGRAM_CONTEXT_V2, version);
}
inline std::string sign_v1(const std::vector<std::uint8_t>& file) {
  return sign_program(file, TOLVARAN_PROGRAM_CONTEXT_V1, std::nullopt);
}

class CopyFolderTest : public TempFolderTest {
 protected:
  void write_text(const std::string& name, std::string_view text) {
    write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  // Places "Tolvaran-{version}" with `bytes`, executable, and a valid ".sig2" unless unsigned.
  std::filesystem::path place_copy(std::string_view version, const std::vector<std::uint8_t>& bytes,
                                   bool signed_copy = true) {
    const std::string name = program_copy_file_name(version);
    const auto path = write(name, bytes);
    ::chmod(path.c_str(), 0755);
    if (signed_copy) write_text(name + ".sig2", sign_v2(bytes, version));
    return path;
  }

  // A path that cannot be opened gives an empty vector and no error, so callers have to check for
  // that.
  static std::vector<std::uint8_t> system_program(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

}  // namespace tolvaran::testing
