#pragma once
// Ed25519 seeds kept as 64 hex digits in a text file (the development key's form).
#include <filesystem>
#include <string_view>

#include "base/crypto/ed25519.h"
#include "base/error.h"

namespace tolvaran::writer {

// Exactly 64 hex digits, either case, surrounding white space ignored.
Result<Ed25519Seed> parse_seed_hex(std::string_view text);
Result<Ed25519Seed> read_seed_file(const std::filesystem::path& path);

}  // namespace tolvaran::writer
