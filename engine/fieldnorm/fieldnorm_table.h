#pragma once
// Field norms: the index keeps one byte per document and field, an id that stands for the
// field's length in tokens. Ids 0 to 39 are exact lengths; from 40 on each run of 8 ids doubles
// its step (40, 42, ..., 56, then 60, 64, ..., 88, then 96, ...), so id 255 stands for
// 2013265944 tokens.
#include <array>
#include <cstdint>

namespace orvalin {

// The rule behind the table.
constexpr std::uint32_t fieldnorm_length_rule(std::uint8_t id) {
  if (id < 40) return id;
  const std::uint32_t k = id - 24u;
  return 24u + ((8u + k % 8u) << (k / 8u - 1u));
}

// The field lengths by fieldnorm id.
inline constexpr std::array<std::uint32_t, 256> FieldNormIdTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (unsigned id = 0; id < 256; ++id) table[id] = fieldnorm_length_rule(static_cast<std::uint8_t>(id));
  return table;
}();

// The field length that a fieldnorm id stands for.
constexpr std::uint32_t fieldnorm_id_to_length(std::uint8_t id) { return FieldNormIdTable[id]; }

}  // namespace orvalin
