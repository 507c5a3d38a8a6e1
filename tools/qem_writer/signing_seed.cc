/*
 * Reads an Ed25519 signing seed from hex text, passed directly or held in a file, with one parser
 * serving both.
 */
#include "tools/qem_writer/signing_seed.h"

#include <string>

#include "base/platform/files.h"
#include "base/text/unicode.h"
#include "base/text/hex.h"

namespace tolvaran::writer {

Result<Ed25519Seed> parse_seed_hex(std::string_view text) {
  Ed25519Seed seed;
  if (!decode_hex(trim_white_space(text), seed)) return fail("a signing seed must be 64 hex digits");
  return seed;
}

Result<Ed25519Seed> read_seed_file(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto seed = parse_seed_hex({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
  // The parser does not know where its text came from, so the path is added here.
  if (!seed) return fail(path.string() + ": " + seed.error().message);
  return seed;
}

}  // namespace tolvaran::writer
