#pragma once
// VInt128: the engine's VInt for 128-bit values (7-bit groups, least significant first, the last
// byte marked by bit 7), at most 19 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/io_error.h"

namespace orvalin::columnar {

using u128 = unsigned __int128;

inline constexpr std::size_t kMaxVInt128Bytes = 19;

// Reads a VInt128 at `pos` and moves `pos` past it. Errors (invalid data): "Reach end of buffer
// while reading VInt" when the bytes end before the number's last byte; a number longer than 19
// bytes or above 2^128 − 1.
IoResult<u128> read_vint128(std::span<const std::uint8_t> data, std::size_t& pos);

}  // namespace orvalin::columnar
