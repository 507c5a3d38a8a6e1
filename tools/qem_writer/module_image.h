#pragma once
// Laying encoded sections out as a file: header, directory, sections, digest, signature.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/crypto/ed25519.h"
#include "base/error.h"
#include "tools/qem_writer/module_description.h"
#include "tools/qem_writer/table_encoding.h"

namespace tolvaran::writer {

// A section in its stored form, before it has a place in the file.
struct EncodedSection {
  std::uint16_t id = 0;
  std::vector<std::uint8_t> bytes;
  std::uint64_t row_count = 0;
  std::uint32_t index_length = 0;      // tables only
  std::vector<BlockPlacement> blocks;  // tables only; offsets from the section's first byte
};

// Where a section landed. Offsets are absolute positions in the image.
struct SectionPlacement {
  std::uint16_t id = 0;
  std::uint64_t entry_offset = 0;  // its directory entry
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t row_count = 0;
  std::uint32_t index_length = 0;      // tables: L, the stored block index follows offset + 4
  std::vector<BlockPlacement> blocks;  // tables: absolute block offsets
};

struct HeaderCounts {
  std::uint64_t facts = 0;
  std::uint64_t entities = 0;
  std::uint64_t sources = 0;
};

struct ModuleImage {
  std::vector<std::uint8_t> bytes;
  std::vector<SectionPlacement> sections;  // directory order
};

// Header, then the directory, then the sections in the given order. With a seed the file is
// flagged as signed and ends with the signature of its digest.
Result<ModuleImage> assemble_image(const HeaderDescription& header, const std::array<std::uint8_t, 16>& salt,
                                   const HeaderCounts& counts, std::vector<EncodedSection> sections,
                                   const std::optional<Ed25519Seed>& seed);

}  // namespace tolvaran::writer
