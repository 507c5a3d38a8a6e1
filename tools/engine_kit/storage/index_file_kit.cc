/*
 * Builds storage files in memory by appending bytes to a vector, with fixed-width numbers written
 * low byte first. The footer functions copy a body and put a record and two u32 values after it,
 * and with_footer computes the checksum over the body alone. CompositeBuilder gathers part bytes
 * in one buffer and notes where each part starts; finish then writes the table from those notes.
 */
#include "tools/engine_kit/storage/index_file_kit.h"

#include <zlib.h>

#include <string>

namespace orvalin::kit {
namespace {

void put_u32_le(ByteVector& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::uint32_t crc32_of(const ByteVector& bytes) {
  return static_cast<std::uint32_t>(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

ByteVector with_footer_record(const ByteVector& body, std::string_view record_json) {
  ByteVector file = body;
  file.insert(file.end(), record_json.begin(), record_json.end());
  put_u32_le(file, static_cast<std::uint32_t>(record_json.size()));
  put_u32_le(file, 1337);
  return file;
}

ByteVector with_footer(const ByteVector& body, std::uint32_t index_format_version) {
  const std::string record = R"({"version":{"major":0,"minor":1,"patch":0,"index_format_version":)" +
                             std::to_string(index_format_version) + R"(},"crc":)" + std::to_string(crc32_of(body)) +
                             "}";
  return with_footer_record(body, record);
}

// Low seven bits go first, and the high bit marks the last byte, not a continuation. 300 becomes
// 0x2C 0x82, and 0 becomes the single byte 0x80.
void put_vint(ByteVector& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value | 0x80));
}

void CompositeBuilder::add_part(std::uint32_t field, std::uint64_t index, const ByteVector& bytes) {
  entries_.push_back(Entry{field, index, data_.size()});
  data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void CompositeBuilder::add_pattern_part(std::uint32_t field, std::uint64_t index, std::size_t size) {
  ByteVector bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(field * 31 + i);
  add_part(field, index, bytes);
}

ByteVector CompositeBuilder::finish() const {
  ByteVector table;
  put_vint(table, entries_.size());
  std::size_t previous = 0;
  for (const auto& entry : entries_) {
    // Starts are stored as differences, so entries must stay in the order they were added: parts
    // of 3 and 5 bytes give 0, then 3.
    put_vint(table, entry.start - previous);
    previous = entry.start;
    put_u32_le(table, entry.field);
    put_vint(table, entry.index);
  }
  ByteVector file = data_;
  file.insert(file.end(), table.begin(), table.end());
  put_u32_le(file, static_cast<std::uint32_t>(table.size()));
  return file;
}

}  // namespace orvalin::kit
