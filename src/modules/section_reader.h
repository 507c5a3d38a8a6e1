#pragma once
// Reading whole sections and table block indexes of a module that is being opened.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/compress/zstd.h"
#include "base/crypto/blake3.h"
#include "base/error.h"
#include "src/modules/module_table.h"

namespace tolvaran {

struct DirectoryEntry {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t row_count = 0;
};

// What open_module has in hand while it decodes sections: only ids 1 to 14 are kept from the
// directory (a later entry with the same id replaces an earlier one).
struct OpeningModule {
  std::string path_text;
  Bytes bytes;
  std::array<std::optional<DirectoryEntry>, 15> directory;
  Key32 section_key{};
  ZstdDecompressor* plain_context = nullptr;

  const DirectoryEntry* entry(std::uint16_t id) const {
    return id < directory.size() && directory[id] ? &*directory[id] : nullptr;
  }
};

std::uint16_t read_header_u16(Bytes bytes, std::size_t offset);

// Sections 1 to 4: deciphered and, when `compressed`, decompressed.
Result<std::vector<std::uint8_t>> read_section(OpeningModule& module, std::uint16_t section_id, bool compressed);

Result<ModuleTable> read_table_section(OpeningModule& module, std::uint16_t section_id);
// Optional tables: absent when missing or damaged.
std::optional<ModuleTable> read_keyed_table_section(OpeningModule& module, std::uint16_t section_id);

}  // namespace tolvaran
