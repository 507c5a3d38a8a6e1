/*
 * Reads packed values singly or in bulk, and filters a row range by value. A long bulk read goes
 * value by value up to a multiple of 8, then in blocks of 32, then value by value again. For
 * widths up to 32 the filter decodes the range into the caller's vector and overwrites it in place
 * with the matching rows; wider values are tested row by row.
 */
#include "engine/bitpacker/bit_unpacker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "engine/bitpack/unpack_block_1x.h"
#include "engine/bitpacker/filter_vec.h"
#include "engine/storage/invariant.h"

namespace orvalin::bitpacker {
namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
// Values of one one-lane block; 8 values of any width fill whole bytes, so a run of 32 that
// starts at a multiple of 8 is such a block.
constexpr std::uint32_t kBlockValues = 32;

}  // namespace

BitUnpacker BitUnpacker::check_bit_width(std::uint8_t num_bits) {
  if (!is_valid_width(num_bits)) assertion_failed("num_bits <= 7 * 8 || num_bits == 64");
  // Shifting a 64-bit value by 64 is undefined, so width 64 gets its mask apart. Width 3 gives 7
  // and width 0 gives 0.
  const std::uint64_t mask = num_bits == 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << num_bits);
  return BitUnpacker(num_bits, mask);
}

std::uint64_t BitUnpacker::unpack_value_tail(std::uint64_t mask, std::uint64_t byte, unsigned shift,
                                             std::span<const std::uint8_t> data) {
  // A first byte equal to the size passes and decodes as zero, since nothing is copied into the
  // zeroed buffer.
  if (byte > data.size()) {
    invariant_failed(fmt::format("range start index {} out of range for slice of length {}", byte, data.size()));
  }
  std::array<std::uint8_t, 8> buffer{};
  const std::size_t available = std::min<std::size_t>(8, data.size() - byte);
  if (available > 0) std::memcpy(buffer.data(), data.data() + byte, available);
  return (tolvaran::load_u64_le(buffer.data()) >> shift) & mask;
}

void BitUnpacker::unpack_values(std::uint32_t start, std::span<const std::uint8_t> data,
                                std::span<std::uint32_t> output) const {
  if (num_bits_ == 0) {
    std::ranges::fill(output, 0u);
    return;
  }
  const std::uint64_t n = output.size();
  // The lead is 1 to 8, never 0: start 13 gives 3 and start 16 gives 8, both ending on a multiple
  // of 8.
  const std::uint64_t lead = 8 - (start % 8);
  const auto one_by_one = [&](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t k = from; k < to; ++k) {
      output[k] = static_cast<std::uint32_t>(unpack_value(static_cast<std::uint32_t>(start + k), data));
    }
  };
  if (n < lead + kBlockValues) {
    one_by_one(0, n);
    return;
  }
  one_by_one(0, lead);
  const std::uint64_t blocks = (n - lead) / kBlockValues;
  // Because start + lead is a multiple of 8, the division is exact: start 13 at width 5 gives 16 ×
  // 5 / 8, byte 10.
  std::uint64_t byte = ((std::uint64_t{start} + lead) * num_bits_) / 8;
  const auto width = static_cast<std::uint8_t>(num_bits_);
  for (std::uint64_t b = 0; b < blocks; ++b) {
    // A block past the end meets the decoder's own short-input refusal.
    const auto input = data.subspan(std::min<std::uint64_t>(byte, data.size()));
    byte += bitpack::unpack_block_1x(input, output.subspan(lead + kBlockValues * b, kBlockValues), width);
  }
  one_by_one(lead + kBlockValues * blocks, n);
}

void BitUnpacker::unpack_values_in_range(std::uint64_t low, std::uint64_t high, std::uint32_t row_start,
                                         std::uint32_t row_end, std::span<const std::uint8_t> data,
                                         std::vector<std::uint32_t>& positions) const {
  if (num_bits_ > 32) {
    positions.clear();
    for (std::uint32_t row = row_start; row < row_end; ++row) {
      const std::uint64_t value = unpack_value(row, data);
      if (low <= value && value <= high) positions.push_back(row);
    }
    return;
  }
  // Values of 32 bits or fewer never exceed 2^32 − 1.
  if (low > kU32Max) {
    positions.clear();
    return;
  }
  high = std::min(high, kU32Max);
  // An empty or reversed range gives 0 instead of wrapping around.
  const std::uint32_t n = row_end > row_start ? row_end - row_start : 0;
  positions.resize(n);
  const std::uint64_t bytes_needed = ((std::uint64_t{row_start} + n) * num_bits_ + 7) / 8;
  if (bytes_needed > data.size()) invariant_failed("Requested index is out of bounds.");
  // At this point positions holds decoded values; filter_vec then replaces them with rows, and the
  // resize drops the leftovers.
  unpack_values(row_start, data, positions);
  const std::size_t matches =
      filter_vec(positions, row_start, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
  positions.resize(matches);
}

}  // namespace orvalin::bitpacker
