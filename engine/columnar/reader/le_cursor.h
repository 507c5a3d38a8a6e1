#pragma once
// Little-endian numbers taken off the front of a byte cursor.
#include <cstdint>

#include "base/bytes/byte_reader.h"
#include "engine/storage/io_error.h"

namespace orvalin {

// Reads 8 bytes and moves the cursor past them. With fewer left: "failed to fill whole buffer"
// (unexpected end of data), and the cursor is left empty.
inline IoResult<std::uint64_t> read_u64_le(tolvaran::Bytes& cursor) {
  if (cursor.size() < 8) {
    cursor = cursor.subspan(cursor.size());
    return io_failure(IoError::failed_to_fill_whole_buffer());
  }
  const std::uint64_t value = tolvaran::load_u64_le(cursor.data());
  cursor = cursor.subspan(8);
  return value;
}

// As read_u64_le, for 4 bytes.
inline IoResult<std::uint32_t> read_u32_le(tolvaran::Bytes& cursor) {
  if (cursor.size() < 4) {
    cursor = cursor.subspan(cursor.size());
    return io_failure(IoError::failed_to_fill_whole_buffer());
  }
  const std::uint32_t value = tolvaran::load_u32_le(cursor.data());
  cursor = cursor.subspan(4);
  return value;
}

}  // namespace orvalin
