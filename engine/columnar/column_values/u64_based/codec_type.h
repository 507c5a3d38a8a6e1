#pragma once
// The byte in front of a u64-coded column's stats that names its codec.
#include <cstdint>
#include <optional>

namespace orvalin::columnar {

enum class CodecType : std::uint8_t {
  BitPacked = 0,
  Linear = 1,
  BlockwiseLinear = 2,
};

inline std::optional<CodecType> codec_type_from_byte(std::uint8_t byte) {
  if (byte > static_cast<std::uint8_t>(CodecType::BlockwiseLinear)) return std::nullopt;
  return static_cast<CodecType>(byte);
}

}  // namespace orvalin::columnar
