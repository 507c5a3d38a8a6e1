#pragma once
// A deliberately plain reader of module images for the writer's tests: it follows the byte
// layout directly and shares no code with the writer beyond the cipher and zstd. Malformed
// data is reported as a test failure and gives empty results.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/crypto/blake3.h"

namespace tolvaran::testing {

using ByteVector = std::vector<std::uint8_t>;

struct DirectoryEntry {
  std::uint16_t id = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t row_count = 0;
};

std::vector<DirectoryEntry> read_directory(Bytes image);
// The last entry with the id, as the module reader takes it.
std::optional<DirectoryEntry> find_section(Bytes image, std::uint16_t id);

// Deciphers a whole section and, when `compressed`, strips the size prefix and decompresses.
ByteVector decode_section(Bytes image, std::uint16_t id, const Key32& section_key, bool compressed);

struct DecodedTable {
  std::vector<std::uint32_t> first_rows;
  std::vector<std::uint64_t> offsets;
  std::uint8_t first_keys_flag = 0;
  std::vector<ByteVector> first_keys;
  std::vector<ByteVector> blocks;  // deciphered and decompressed
};
DecodedTable decode_table(Bytes image, std::uint16_t id, const Key32& section_key, Bytes dictionary = {});

// Rows of a string block (LEB128 length + bytes each), or of a whole string table.
std::vector<ByteVector> string_rows(Bytes block);
std::vector<ByteVector> table_rows(const DecodedTable& table);
std::string as_text(Bytes bytes);

struct FactRow {
  std::uint32_t subject = 0;
  std::int16_t relation = 0;
  std::uint32_t object = 0;
  std::uint8_t confidence = 0;
  std::uint32_t source = 0;
  std::uint8_t evidence = 0;
  bool operator==(const FactRow&) const = default;
};
std::vector<FactRow> fact_rows(Bytes block);

// The statement as the reader rebuilds it from word numbers: one space between two words
// that both begin with an ASCII letter or digit.
std::string join_statement(Bytes row, const std::vector<std::string>& vocabulary);
std::vector<std::string> vocabulary_words(Bytes section);

// LEB128 numbers of a row, to its end.
std::vector<std::uint32_t> leb128_numbers(Bytes row);

}  // namespace tolvaran::testing
