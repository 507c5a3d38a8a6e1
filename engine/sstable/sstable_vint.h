#pragma once
// The variable-length integer inside SSTable blocks: unsigned LEB128, 7-bit groups, least
// significant first, bit 7 set on every byte but the last. (The engine's VInt marks the last
// byte instead; the two codings differ.)
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes/byte_reader.h"

namespace orvalin {

inline constexpr std::size_t kMaxSSTableVIntBytes = 10;

// Reads a number at `pos` and moves `pos` past it. None when the bytes end inside the number,
// when it runs past 10 bytes, or when its tenth byte carries bits above bit 63: all of them
// damaged data. `pos` is unspecified after a failure.
std::optional<std::uint64_t> read_sstable_vint(tolvaran::Bytes data, std::size_t& pos);

}  // namespace orvalin
