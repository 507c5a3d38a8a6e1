#pragma once
// Test kit: writes a columnar file from columns given as name, type code and opaque bytes. The
// columns are stored in directory-key order (name, 0x00, type code), each one contiguous byte
// range, followed by the directory and the 20-byte footer.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tools/engine_kit/sstable/sstable_writer.h"

namespace orvalin::kit {

struct ColumnInput {
  std::string name;
  std::uint8_t type_code = 1;  // any byte, so that tests can store invalid codes
  std::vector<std::uint8_t> bytes;
};

struct ColumnarFileInput {
  std::vector<ColumnInput> columns;
  std::uint32_t num_rows = 0;
  std::uint32_t format_version = 2;
  std::uint32_t magic = 0x42777102;
  SSTableWriterOptions directory;
};

struct WrittenColumnarFile {
  std::vector<std::uint8_t> bytes;
  std::uint64_t directory_offset = 0;  // where the directory starts
  std::uint64_t directory_length = 0;
};

// The directory key of a column: name, 0x00, type code.
Key column_key(const std::string& name, std::uint8_t type_code);

// Fails when two columns share a key or the directory cannot be written.
std::expected<WrittenColumnarFile, std::string> write_columnar_file(const ColumnarFileInput& input);

}  // namespace orvalin::kit
