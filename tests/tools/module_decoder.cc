/*
 * Takes a module image apart in layers. The directory gives each section's range, the section or
 * table decoder deciphers and decompresses that range, and the row parsers split the plain bytes
 * into strings, facts or word numbers. Lengths and offsets taken from the image are checked
 * against the bytes at hand before a range is cut out, and a failed check is recorded as a test
 * failure.
 */
#include "tests/tools/module_decoder.h"

#include <gtest/gtest.h>

#include "base/compress/zstd.h"
#include "src/modules/section_codec.h"

namespace tolvaran::testing {
namespace {

// Block number given to the cipher for a whole section and for a table's index; a table's data
// blocks use their own numbers from 0.
constexpr std::uint32_t kWholeSection = 0xFFFFFFFF;

// Expects a 4-byte little-endian plain size followed by the compressed data. An empty dictionary
// selects plain decompression.
ByteVector decompress(Bytes framed, Bytes dictionary) {
  if (framed.size() < 4) {
    ADD_FAILURE() << "framed data shorter than its size prefix";
    return {};
  }
  const std::uint32_t declared = load_u32_le(framed.data());
  auto context = dictionary.empty() ? ZstdDecompressor::create() : ZstdDecompressor::with_dictionary(dictionary);
  if (!context) {
    ADD_FAILURE() << context.error().message;
    return {};
  }
  auto out = context->decompress(framed.subspan(4), std::max<std::size_t>(declared, 1));
  if (!out) {
    ADD_FAILURE() << "decompression: " << out.error().message;
    return {};
  }
  // A size mismatch fails the test but does not stop it: the bytes are still returned.
  EXPECT_EQ(out->size(), declared);
  return *out;
}

// The keystream is applied in place, so it works on a copy and leaves the image as it was for
// later reads.
ByteVector deciphered(Bytes bytes, const Key32& key, std::uint16_t id, std::uint32_t block) {
  ByteVector copy(bytes.begin(), bytes.end());
  apply_keystream(key, id, block, copy);
  return copy;
}

}  // namespace

std::vector<DirectoryEntry> read_directory(Bytes image) {
  const auto offset = read_u64_le(image, 24);
  const auto count = read_u32_le(image, 32);
  const auto stride = read_u32_le(image, 36);
  if (!offset || !count || !stride) {
    ADD_FAILURE() << "header too short";
    return {};
  }
  std::vector<DirectoryEntry> entries;
  for (std::uint64_t i = 0; i < *count; ++i) {
    // The stride comes from the header, so entries may be spaced wider than the 32 bytes read
    // here. With offset 136 and stride 40, entry 2 starts at 216.
    const std::uint64_t at = *offset + i * *stride;
    if (!range_fits(at, 32, image.size())) {
      ADD_FAILURE() << "directory entry " << i << " outside the image";
      return {};
    }
    const std::uint8_t* p = image.data() + at;
    entries.push_back({load_u16_le(p), load_u64_le(p + 8), load_u64_le(p + 16), load_u64_le(p + 24)});
  }
  return entries;
}

std::optional<DirectoryEntry> find_section(Bytes image, std::uint16_t id) {
  std::optional<DirectoryEntry> found;
  for (const DirectoryEntry& entry : read_directory(image)) {
    if (entry.id == id) found = entry;
  }
  return found;
}

ByteVector decode_section(Bytes image, std::uint16_t id, const Key32& section_key, bool compressed) {
  const auto entry = find_section(image, id);
  if (!entry || !range_fits(entry->offset, entry->length, image.size())) {
    ADD_FAILURE() << "section " << id << " missing or outside the image";
    return {};
  }
  const ByteVector plain = deciphered(image.subspan(entry->offset, entry->length), section_key, id, kWholeSection);
  return compressed ? decompress(plain, {}) : plain;
}

DecodedTable decode_table(Bytes image, std::uint16_t id, const Key32& section_key, Bytes dictionary) {
  DecodedTable table;
  const auto entry = find_section(image, id);
  if (!entry || !range_fits(entry->offset, entry->length, image.size()) || entry->length < 4) {
    ADD_FAILURE() << "table " << id << " missing or outside the image";
    return table;
  }
  const Bytes section = image.subspan(entry->offset, entry->length);
  const std::uint32_t index_length = load_u32_le(section.data());
  if (!range_fits(4, index_length, section.size())) {
    ADD_FAILURE() << "table " << id << ": index length " << index_length << " too large";
    return table;
  }
  // The index is compressed without the dictionary, even in a table whose blocks need one.
  const ByteVector index = decompress(deciphered(section.subspan(4, index_length), section_key, id, kWholeSection), {});
  const auto blocks = read_u32_le(index, 0);
  // For n blocks the index holds a 4-byte count, n + 1 first rows of 4 bytes, n + 1 offsets of 8
  // bytes and a flag byte: 12n + 17 in all. For n = 2 that is 41 bytes, with offsets from byte 16
  // and the flag at byte 40.
  if (!blocks || index.size() < 12ull * *blocks + 17) {
    ADD_FAILURE() << "table " << id << ": index too short";
    return table;
  }
  const std::size_t n = *blocks;
  // The extra last entry closes the final block, so block k covers rows first_rows[k] up to
  // first_rows[k + 1]. The offsets work the same way.
  for (std::size_t k = 0; k <= n; ++k) table.first_rows.push_back(load_u32_le(index.data() + 4 + 4 * k));
  for (std::size_t k = 0; k <= n; ++k) table.offsets.push_back(load_u64_le(index.data() + 8 + 4 * n + 8 * k));
  std::size_t pos = 12 * n + 16;
  table.first_keys_flag = index[pos++];
  if (table.first_keys_flag != 0) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t length = read_leb128_u32(index, pos);
      if (!range_fits(pos, length, index.size())) {
        ADD_FAILURE() << "table " << id << ": first key " << k << " cut off";
        return table;
      }
      table.first_keys.emplace_back(index.begin() + pos, index.begin() + pos + length);
      pos += length;
    }
  }
  EXPECT_EQ(pos, index.size()) << "table " << id << ": bytes after the index";

  const Bytes area = section.subspan(4 + index_length);
  for (std::size_t k = 0; k < n; ++k) {
    // Checked before the subtraction below, which would wrap around if the offsets went backwards.
    // Offsets count from the end of the index, not from the start of the section.
    if (table.offsets[k] > table.offsets[k + 1] || table.offsets[k + 1] > area.size()) {
      ADD_FAILURE() << "table " << id << ": block " << k << " outside the section";
      return table;
    }
    const Bytes stored = area.subspan(table.offsets[k], table.offsets[k + 1] - table.offsets[k]);
    // The block number feeds the keystream, so a block deciphers correctly only under its own
    // position.
    table.blocks.push_back(decompress(deciphered(stored, section_key, id, static_cast<std::uint32_t>(k)), dictionary));
  }
  EXPECT_EQ(table.offsets.back(), area.size()) << "table " << id << ": bytes after the last block";
  EXPECT_EQ(table.first_rows.back(), entry->row_count) << "table " << id;
  return table;
}

// The bytes 02 61 62 00 give two rows, "ab" and an empty one. When a row is cut off, the rows
// before it are kept.
std::vector<ByteVector> string_rows(Bytes block) {
  std::vector<ByteVector> rows;
  std::size_t pos = 0;
  while (pos < block.size()) {
    const std::uint32_t length = read_leb128_u32(block, pos);
    if (!range_fits(pos, length, block.size())) {
      ADD_FAILURE() << "row cut off";
      break;
    }
    rows.emplace_back(block.begin() + pos, block.begin() + pos + length);
    pos += length;
  }
  return rows;
}

std::vector<ByteVector> table_rows(const DecodedTable& table) {
  std::vector<ByteVector> rows;
  for (std::size_t k = 0; k < table.blocks.size(); ++k) {
    const auto block = string_rows(table.blocks[k]);
    EXPECT_EQ(block.size(), table.first_rows[k + 1] - table.first_rows[k]) << "rows of block " << k;
    rows.insert(rows.end(), block.begin(), block.end());
  }
  return rows;
}

std::string as_text(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<FactRow> fact_rows(Bytes block) {
  const auto count = read_u32_le(block, 0);
  if (!count) {
    ADD_FAILURE() << "fact block without a count";
    return {};
  }
  const std::size_t n = *count;
  std::vector<FactRow> rows(n);
  std::size_t pos = 4;
  std::uint32_t subject = 0;
  // Subjects are stored as differences from the row before: 5, 0, 2 read back as 5, 5, 7.
  for (FactRow& row : rows) row.subject = subject += read_leb128_u32(block, pos);
  // After the subjects each row takes 12 bytes: relation 2, object 4, confidence 1, source 4,
  // evidence 1.
  if (!range_fits(pos, 12 * n, block.size())) {
    ADD_FAILURE() << "fact block columns cut off";
    return {};
  }
  EXPECT_EQ(pos + 12 * n, block.size()) << "bytes after the fact columns";
  const std::uint8_t* p = block.data() + pos;
  // Rebuilds a 32-bit value whose bytes lie in four runs of n, lowest byte first. With n = 3, the
  // object of row 1 comes from p[7], p[10], p[13] and p[16].
  const auto plane = [&](std::size_t start, std::size_t i) {
    return std::uint32_t{p[start + i]} | std::uint32_t{p[start + n + i]} << 8 | std::uint32_t{p[start + 2 * n + i]} << 16 |
           std::uint32_t{p[start + 3 * n + i]} << 24;
  };
  // Columns follow one another, so each start is a multiple of n. Relations are ordinary 2-byte
  // values, not split into runs, and are read as signed.
  for (std::size_t i = 0; i < n; ++i) {
    rows[i].relation = static_cast<std::int16_t>(load_u16_le(p + 2 * i));
    rows[i].object = plane(2 * n, i);
    rows[i].confidence = p[6 * n + i];
    rows[i].source = plane(7 * n, i);
    rows[i].evidence = p[11 * n + i];
  }
  return rows;
}

std::vector<std::string> vocabulary_words(Bytes section) {
  std::vector<std::string> words;
  const auto count = read_u32_le(section, 0);
  if (!count) return words;
  std::size_t pos = 4;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint32_t length = read_leb128_u32(section, pos);
    if (!range_fits(pos, length, section.size())) {
      ADD_FAILURE() << "vocabulary word " << i + 1 << " cut off";
      break;
    }
    words.push_back(as_text(section.subspan(pos, length)));
    pos += length;
  }
  return words;
}

std::string join_statement(Bytes row, const std::vector<std::string>& vocabulary) {
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::string out;
  bool previous_alnum = false;
  for (const std::uint32_t number : leb128_numbers(row)) {
    // Word numbers start at 1. Zero and numbers past the vocabulary are skipped silently and leave
    // the spacing state alone.
    if (number == 0 || number > vocabulary.size()) continue;
    const std::string& word = vocabulary[number - 1];
    // An empty word suppresses the space after it: "a", "", "b" joins to "ab".
    if (word.empty()) {
      previous_alnum = false;
      continue;
    }
    // Only first characters count, so "ginger", "may", "." gives "ginger may." and "x,", "y" gives
    // "x, y".
    if (previous_alnum && alnum(word[0])) out += ' ';
    out += word;
    previous_alnum = alnum(word[0]);
  }
  return out;
}

std::vector<std::uint32_t> leb128_numbers(Bytes row) {
  std::vector<std::uint32_t> numbers;
  std::size_t pos = 0;
  while (pos < row.size()) numbers.push_back(read_leb128_u32(row, pos));
  return numbers;
}

}  // namespace tolvaran::testing
