#pragma once
// Finds the search index that a module file carries in section 11 and reads its table of
// index files straight from the mapping; no index file is read or copied here.
#include <array>
#include <optional>

#include "base/bytes/byte_reader.h"
#include "base/error.h"
#include "src/search/qem_directory.h"

namespace tolvaran {

// Section 11: "QEIX", version, file count, table length (each unsigned 32-bit little-endian),
// then per file: name length (16-bit), name, offset from the section's start and length (64-bit).
inline constexpr std::uint16_t kEmbeddedIndexSectionId = 11;
inline constexpr std::array<std::uint8_t, 4> kEmbeddedIndexMagic = {'Q', 'E', 'I', 'X'};
inline constexpr std::uint32_t kEmbeddedIndexVersion = 1;
inline constexpr std::uint32_t kEmbeddedIndexMaxFiles = 4096;
inline constexpr std::size_t kEmbeddedIndexHeaderSize = 16;
inline constexpr std::size_t kEmbeddedIndexEntryFixedSize = 18;  // name length, offset, length

// The table of the module file's section 11: none when the file carries no search index (too
// short, not a module file, no section 11). A damaged directory or table is an error that says
// which rule it breaks; callers report it as a damaged index.
Result<std::optional<QemFileTable>> find_embedded_index(Bytes file);

// Reads one section's table (its bytes start at `section_offset` in the file) into absolute
// file ranges; the later of two entries with one name counts.
Result<QemFileTable> read_embedded_index_table(Bytes section, std::uint64_t section_offset);

}  // namespace tolvaran
