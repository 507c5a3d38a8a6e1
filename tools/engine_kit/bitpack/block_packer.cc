/*
 * Turns blocks of 32 or 128 integers into bit-packed bytes, directly or as gaps between
 * neighbours. Every block packer ends in pack_lanes, which first checks that the values fit and
 * then deals them to one or four lanes. Gaps are formed before this check, so it is the gaps that
 * must fit the width.
 */
#include "tools/engine_kit/bitpack/block_packer.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

namespace orvalin::kit {
namespace {

constexpr std::uint8_t kMaxWidth = 32;

std::expected<void, std::string> check_fit(std::span<const std::uint32_t> values, std::uint8_t width) {
  if (width > kMaxWidth) return std::unexpected(fmt::format("width {} is above 32", static_cast<unsigned>(width)));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // put_bits copies only the low bits of a value, so a value that is too wide would lose its top
    // bits without notice.
    if (bit_width_of(values[i]) > width) {
      return std::unexpected(
          fmt::format("value {} at index {} needs more than {} bits", values[i], i, static_cast<unsigned>(width)));
    }
  }
  return {};
}

// Sets `width` bits of `value` at bit `position` of the lane whose word m lies at byte
// lane_start + stride · m.
void put_bits(ByteVector& block, std::size_t lane_start, std::size_t stride, std::uint64_t position,
              std::uint32_t value, std::uint8_t width) {
  for (unsigned bit = 0; bit < width; ++bit) {
    if (((value >> bit) & 1u) == 0) continue;
    const std::uint64_t p = position + bit;
    // With four lanes and width 5, value 27 is number 6 of lane 3 and starts at bit 30. Its first
    // two bits go to byte 15; the other three continue in the lane's next word, at byte 28.
    const std::size_t byte = lane_start + stride * (p / 32) + (p % 32) / 8;
    block[byte] = static_cast<std::uint8_t>(block[byte] | (1u << (p % 8)));
  }
}

PackResult pack_lanes(std::span<const std::uint32_t> values, std::size_t lanes, std::uint8_t width) {
  if (auto fit = check_fit(values, width); !fit) return std::unexpected(fit.error());
  // The block must start as zeros because put_bits only sets bits. Width 0 gives an empty block,
  // and then only zeros pass the check.
  ByteVector block(4 * lanes * width, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    put_bits(block, 4 * (i % lanes), 4 * lanes, std::uint64_t{i / lanes} * width, values[i], width);
  }
  return block;
}

}  // namespace

std::uint8_t bit_width_of(std::uint32_t value) { return static_cast<std::uint8_t>(std::bit_width(value)); }

std::uint8_t bit_width_of(std::span<const std::uint32_t> values) {
  std::uint8_t width = 0;
  for (const std::uint32_t value : values) width = std::max(width, bit_width_of(value));
  return width;
}

std::vector<std::uint32_t> sorted_gaps(std::span<const std::uint32_t> values, std::uint32_t initial) {
  std::vector<std::uint32_t> gaps;
  gaps.reserve(values.size());
  std::uint32_t previous = initial;
  for (const std::uint32_t value : values) {
    // A falling value wraps around: 3 after 5 gives 4294967294, which fits only width 32.
    gaps.push_back(value - previous);
    previous = value;
  }
  return gaps;
}

std::vector<std::uint32_t> strict_gaps(std::span<const std::uint32_t> values, std::uint32_t initial) {
  std::vector<std::uint32_t> gaps = sorted_gaps(values, initial);
  // A repeated value has gap 0 and wraps to 4294967295. An initial of 4294967295 lets the first
  // value be 0, stored as 0.
  for (std::uint32_t& gap : gaps) gap -= 1;
  return gaps;
}

PackResult pack_block_1x(std::span<const std::uint32_t, 32> values, std::uint8_t width) {
  return pack_lanes(values, 1, width);
}

PackResult pack_block_4x(std::span<const std::uint32_t, 128> values, std::uint8_t width) {
  return pack_lanes(values, 4, width);
}

PackResult pack_sorted_block_1x(std::span<const std::uint32_t, 32> values, std::uint32_t initial, std::uint8_t width) {
  return pack_lanes(sorted_gaps(values, initial), 1, width);
}

PackResult pack_sorted_block_4x(std::span<const std::uint32_t, 128> values, std::uint32_t initial, std::uint8_t width) {
  // Gaps follow the input order across lanes: value 4 is taken relative to value 3, not to value 0
  // of its own lane.
  return pack_lanes(sorted_gaps(values, initial), 4, width);
}

PackResult pack_strict_sorted_block_1x(std::span<const std::uint32_t, 32> values, std::uint32_t initial,
                                       std::uint8_t width) {
  return pack_lanes(strict_gaps(values, initial), 1, width);
}

PackResult pack_strict_sorted_block_4x(std::span<const std::uint32_t, 128> values, std::uint32_t initial,
                                       std::uint8_t width) {
  return pack_lanes(strict_gaps(values, initial), 4, width);
}

}  // namespace orvalin::kit
