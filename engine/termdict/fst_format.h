#pragma once
// Byte layout constants of an FST: a 16-byte header (version, type), the nodes, and a 16-byte
// footer (key count, root address), all integers little-endian.
#include <array>
#include <cstdint>
#include <string_view>

namespace orvalin {

inline constexpr std::uint64_t kFstHeaderSize = 16;  // version + fst_type
inline constexpr std::uint64_t kFstFooterSize = 16;  // key_count + root_address
inline constexpr std::uint64_t kFstMinSize = kFstHeaderSize + kFstFooterSize;
inline constexpr std::uint64_t kFstVersion = 2;      // the newest readable version, and the one written
inline constexpr std::uint64_t kFstMaxTransitions = 256;
// Multi nodes with more transitions than this carry a 256-byte input-to-index table (version 2).
inline constexpr std::uint64_t kFstIndexTableMinTransitions = 33;
inline constexpr std::uint64_t kFstIndexTableSize = 256;

// State byte: the top two bits give the node kind.
inline constexpr std::uint8_t kFstStateSingleNext = 0b11;
inline constexpr std::uint8_t kFstStateSingle = 0b10;
inline constexpr std::uint8_t kFstStateMultiFinal = 0b01;

// The inputs that a single-transition node names by a 6-bit index (1 to 63) instead of
// spending a byte on them: index i stands for the character at position i - 1.
inline constexpr std::string_view kFstCommonInputs =
    "te/oasripcnw.hlm-du012g=:bf3y5&_4v9678k%?xCDASFIBEjPTzRNM+LOqHG";
static_assert(kFstCommonInputs.size() == 63);

// The byte of each 6-bit index: entry 0 is unused (index 0 means the byte is stored).
inline constexpr std::array<std::uint8_t, 64> kFstCommonInputBytes = [] {
  std::array<std::uint8_t, 64> table{};
  for (std::size_t i = 0; i < kFstCommonInputs.size(); ++i) table[i + 1] = static_cast<std::uint8_t>(kFstCommonInputs[i]);
  return table;
}();

// The common-input index (1 to 63) of a byte, or 0 when it has none.
constexpr std::uint8_t fst_common_input_index(std::uint8_t byte) {
  for (std::size_t i = 0; i < kFstCommonInputs.size(); ++i) {
    if (static_cast<std::uint8_t>(kFstCommonInputs[i]) == byte) return static_cast<std::uint8_t>(i + 1);
  }
  return 0;
}

}  // namespace orvalin
