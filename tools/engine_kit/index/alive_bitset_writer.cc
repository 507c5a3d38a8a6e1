/*
 * Marks all docs alive and then clears the deleted ones, so the order of the ids and repeats among
 * them make no difference.
 */
#include "tools/engine_kit/index/alive_bitset_writer.h"

namespace orvalin::kit {

std::vector<std::uint8_t> write_alive_bitset(std::uint32_t max_doc, std::span<const std::uint32_t> deleted) {
  // Rounds up to whole 64-bit words: 65 docs take 16 bytes, and the bits from 65 on stay 0.
  const std::size_t word_bytes = (static_cast<std::size_t>(max_doc) + 63) / 64 * 8;
  std::vector<std::uint8_t> out;
  out.reserve(4 + word_bytes);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(max_doc >> (8 * i)));
  out.resize(4 + word_bytes, 0);
  std::uint8_t* words = out.data() + 4;
  for (std::uint32_t doc = 0; doc < max_doc; ++doc) words[doc / 8] |= static_cast<std::uint8_t>(1u << (doc % 8));
  for (const std::uint32_t doc : deleted) words[doc / 8] &= static_cast<std::uint8_t>(~(1u << (doc % 8)));
  return out;
}

}  // namespace orvalin::kit
