#pragma once
// Writers of the engine's storage formats for tests: files with footers, composite files and
// VInts, built here independently of the engine's readers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvalin::kit {

using ByteVector = std::vector<std::uint8_t>;

// body + record + u32 LE record length + u32 LE 1337.
ByteVector with_footer_record(const ByteVector& body, std::string_view record_json);
// The footer of a given index format, with the body's CRC-32 and release 0.1.0.
ByteVector with_footer(const ByteVector& body, std::uint32_t index_format_version = 7);
std::uint32_t crc32_of(const ByteVector& bytes);

void put_vint(ByteVector& out, std::uint64_t value);

// Collects parts in order and writes the composite layout: parts, table, table length.
class CompositeBuilder {
 public:
  void add_part(std::uint32_t field, std::uint64_t index, const ByteVector& bytes);
  // Adds a part of `size` bytes of a recognisable pattern.
  void add_pattern_part(std::uint32_t field, std::uint64_t index, std::size_t size);
  ByteVector finish() const;

 private:
  struct Entry {
    std::uint32_t field;
    std::uint64_t index;
    std::size_t start;
  };
  ByteVector data_;
  std::vector<Entry> entries_;
};

}  // namespace orvalin::kit
