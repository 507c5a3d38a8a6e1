#pragma once
// The ".del" body of a segment with deletions: the doc count as u32, then 64-bit little-endian
// words in which doc d is alive when bit d mod 8 of byte d / 8 is set.
#include <cstdint>
#include <span>
#include <vector>

namespace orvalin::kit {

// `deleted` holds doc ids below `max_doc`, in any order.
std::vector<std::uint8_t> write_alive_bitset(std::uint32_t max_doc, std::span<const std::uint32_t> deleted);

}  // namespace orvalin::kit
