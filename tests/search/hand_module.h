#pragma once
// Module images and index tables laid out byte by byte, independent of the module writer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvaran::testing {

inline void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct HandEntry {
  std::string name;
  std::uint64_t offset = 0;  // from the start of the payload
  std::uint64_t length = 0;
};

// A section 11: "QEIX", version, file count, table length, the entries, then the payload.
struct HandTable {
  std::string magic = "QEIX";
  std::uint32_t version = 1;
  std::optional<std::uint32_t> file_count{};    // default: the number of entries
  std::optional<std::uint32_t> table_length{};  // default: the entries' true length
  std::vector<HandEntry> entries;
  std::vector<std::uint8_t> payload;

  std::size_t payload_start() const {
    std::size_t size = 16;
    for (const HandEntry& entry : entries) size += 18 + entry.name.size();
    return size;
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    put_le(out, version, 4);
    put_le(out, file_count.value_or(static_cast<std::uint32_t>(entries.size())), 4);
    put_le(out, table_length.value_or(static_cast<std::uint32_t>(payload_start() - 16)), 4);
    for (const HandEntry& entry : entries) {
      put_le(out, entry.name.size(), 2);
      out.insert(out.end(), entry.name.begin(), entry.name.end());
      put_le(out, payload_start() + entry.offset, 8);
      put_le(out, entry.length, 8);
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
  }
};

// A 128-byte module header ("QEMOD2"), a directory of one entry right after it, and the
// section after the directory, so that the section ends the file.
struct HandModule {
  std::uint32_t directory_count = 1;
  std::uint32_t entry_size = 32;
  std::uint16_t section_id = 11;
  std::optional<std::uint64_t> section_length{};  // default: the section's size
  std::vector<std::uint8_t> section;

  static constexpr std::uint64_t kSectionOffset = 128 + 32;

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out = {'Q', 'E', 'M', 'O', 'D', '2', 0, 0};
    out.resize(24, 0);
    put_le(out, 128, 8);  // directory offset
    put_le(out, directory_count, 4);
    put_le(out, entry_size, 4);
    out.resize(128, 0);
    put_le(out, section_id, 2);
    out.resize(136, 0);
    put_le(out, kSectionOffset, 8);
    put_le(out, section_length.value_or(section.size()), 8);
    out.resize(kSectionOffset, 0);
    out.insert(out.end(), section.begin(), section.end());
    return out;
  }
};

inline std::vector<std::uint8_t> text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

// meta.json twice (the later counts), an empty file and a file that ends the section.
inline HandTable sample_table() {
  HandTable table;
  table.payload = text_bytes("old{\"v\":1}TAIL");
  table.entries = {{"meta.json", 0, 3}, {"empty.bin", 3, 0}, {"meta.json", 3, 7}, {"tail.bin", 10, 4}};
  return table;
}

}  // namespace tolvaran::testing
