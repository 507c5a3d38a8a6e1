#pragma once
// VInt, the variable-length unsigned integer of the engine's files: 7-bit groups, least
// significant first, with bit 7 clear in every byte but the last and set in the last. 0 is the
// single byte 0x80, 300 is 0x2C 0x82. A number takes at most 10 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

inline constexpr std::size_t kMaxVIntBytes = 10;

// Reads a VInt at `pos` and moves `pos` past it. Errors (invalid data): "Reach end of buffer
// while reading VInt" when the bytes end before the last byte of the number; a number longer
// than 10 bytes or larger than 64 bits.
IoResult<std::uint64_t> read_vint(std::span<const std::uint8_t> data, std::size_t& pos);
// Reads a VInt from the front of the buffer and moves its start past it.
IoResult<std::uint64_t> read_vint(OwnedBytes& bytes);

void append_vint(std::vector<std::uint8_t>& out, std::uint64_t value);

}  // namespace orvalin
