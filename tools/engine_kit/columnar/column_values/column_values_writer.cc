/*
 * Turns a list of u64 values into a self-contained byte column under one of three codecs. The
 * whole-column writers first derive stats and, for the linear codecs, a fitted line with
 * residuals, then hand these to the encode functions, which only lay out bytes. Line arithmetic
 * wraps modulo 2^64 throughout, so adding a residual back to its line restores the value exactly.
 */
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "engine/storage/vint.h"
#include "tools/engine_kit/columnar/column_values/bit_packer.h"

namespace orvalin::kit {
namespace {

constexpr std::size_t kBlockLen = 512;

void append_line(ByteVector& out, LineFields line) {
  append_vint(out, static_cast<std::uint64_t>(line.slope));
  append_vint(out, line.intercept);
}

void append_bytes(ByteVector& out, const ByteVector& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::uint64_t line_at(LineFields line, std::uint64_t x) {
  // The product wraps as unsigned, then is read as signed so that the shift keeps its sign: slope
  // −2^32 at x = 3 gives −3, which wraps onto the intercept.
  const std::uint64_t scaled = static_cast<std::uint64_t>(line.slope) * x;
  return line.intercept + static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled) >> 32);
}

// A line from the first to the last value, lowered so every residual is at least 0; the
// residuals are the values above it (modulo 2^64).
struct Fit {
  LineFields line;
  std::uint8_t num_bits = 0;
  std::vector<std::uint64_t> residuals;
};

// For 10, 13, 20 the rise is 10 over 2 steps, so the slope is 5 × 2^32 and the line runs 0, 5, 10.
// What lies above it is 10, 8, 10; the smallest, 8, becomes the intercept, leaving residuals 2, 0,
// 2 at width 2.
Fit fit_line(std::span<const std::uint64_t> values) {
  Fit fit;
  if (values.size() >= 2) {
    // 128 bits hold both a negative rise and the 32 fractional bits; a difference of two u64
    // values may not fit a signed 64-bit integer.
    const __int128 rise = static_cast<__int128>(values.back()) - static_cast<__int128>(values.front());
    const __int128 slope = rise * (__int128{1} << 32) / static_cast<__int128>(values.size() - 1);
    // A slope that does not fit leaves the line flat at 0, as for 0 followed by 2^63; the
    // residuals are then the values less their minimum.
    if (slope >= INT64_MIN && slope <= INT64_MAX) fit.line.slope = static_cast<std::int64_t>(slope);
  }
  std::vector<std::uint64_t> above(values.size());
  for (std::size_t x = 0; x < values.size(); ++x) above[x] = values[x] - line_at({fit.line.slope, 0}, x);
  fit.line.intercept = values.empty() ? 0 : *std::ranges::min_element(above);
  fit.residuals.resize(values.size());
  std::uint64_t widest = 0;
  for (std::size_t x = 0; x < values.size(); ++x) {
    fit.residuals[x] = above[x] - fit.line.intercept;
    widest = std::max(widest, fit.residuals[x]);
  }
  fit.num_bits = bit_width_of_u64(widest);
  // Widths 57 to 63 become 64, the same rule as in stats_width. The residuals must be packed at
  // this rounded width, since it is the one written in the width byte.
  if (fit.num_bits > 56) fit.num_bits = 64;
  return fit;
}

// The bit-packed layout has no width byte, so the amplitude alone fixes the width. Packed values
// wider than this lose their high bits.
std::uint8_t stats_width(const StatsFields& stats) {
  const std::uint8_t width = bit_width_of_u64(stats.amplitude);
  return width > 56 ? 64 : width;
}

}  // namespace

StatsFields stats_of(std::span<const std::uint64_t> values) {
  StatsFields stats;
  stats.num_rows = values.size();
  if (values.empty()) return stats;
  stats.min_value = *std::ranges::min_element(values);
  const std::uint64_t max_value = *std::ranges::max_element(values);
  std::uint64_t gcd = 0;
  // Starting from 0 works because gcd(0, d) is d, and the minimum's own offset of 0 changes
  // nothing. For 10, 16, 22 the offsets 0, 6, 12 give gcd 6 and amplitude 2.
  for (const std::uint64_t v : values) gcd = std::gcd(gcd, v - stats.min_value);
  // The gcd stays 0 only when all values are equal; 1 keeps the divisions by it defined.
  stats.gcd = gcd == 0 ? 1 : gcd;
  stats.amplitude = (max_value - stats.min_value) / stats.gcd;
  return stats;
}

void append_column_stats(ByteVector& out, const StatsFields& stats) {
  append_vint(out, stats.min_value);
  append_vint(out, stats.gcd);
  append_vint(out, stats.amplitude);
  append_vint(out, stats.num_rows);
}

ByteVector encode_bit_packed(const StatsFields& stats, std::span<const std::uint64_t> packed) {
  ByteVector out = {0};
  append_column_stats(out, stats);
  append_bytes(out, pack_bits(packed, stats_width(stats)));
  return out;
}

ByteVector encode_linear(const StatsFields& stats, LineFields line, std::uint8_t num_bits,
                         std::span<const std::uint64_t> residuals) {
  ByteVector out = {1};
  append_column_stats(out, stats);
  append_line(out, line);
  out.push_back(num_bits);
  append_bytes(out, pack_bits(residuals, num_bits));
  return out;
}

ByteVector encode_blockwise_linear(const StatsFields& stats, std::span<const BlockFields> blocks) {
  ByteVector out = {2};
  append_column_stats(out, stats);
  // Metas are gathered apart because they follow the data of all blocks; the trailing length lets
  // them be found from the end.
  ByteVector metas;
  for (const BlockFields& block : blocks) {
    append_bytes(out, pack_bits(block.residuals, block.num_bits));
    append_line(metas, block.line);
    metas.push_back(block.num_bits);
  }
  append_bytes(out, metas);
  const auto meta_len = static_cast<std::uint32_t>(metas.size());
  for (unsigned i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(meta_len >> (8 * i)));
  return out;
}

ByteVector write_bit_packed_values(std::span<const std::uint64_t> values) {
  const StatsFields stats = stats_of(values);
  std::vector<std::uint64_t> packed(values.size());
  // The division is exact, as the gcd divides each offset from the minimum; 10, 16, 22 become 0,
  // 1, 2.
  for (std::size_t i = 0; i < values.size(); ++i) packed[i] = (values[i] - stats.min_value) / stats.gcd;
  return encode_bit_packed(stats, packed);
}

ByteVector write_linear_values(std::span<const std::uint64_t> values) {
  // The line is fitted to the raw values, so its intercept already carries their level. Unlike the
  // other two writers, this one does not apply min_value and gcd to what it packs.
  const Fit fit = fit_line(values);
  return encode_linear(stats_of(values), fit.line, fit.num_bits, fit.residuals);
}

ByteVector write_blockwise_linear_values(std::span<const std::uint64_t> values) {
  const StatsFields stats = stats_of(values);
  std::vector<BlockFields> blocks;
  for (std::size_t start = 0; start < values.size(); start += kBlockLen) {
    const std::size_t end = std::min(values.size(), start + kBlockLen);
    std::vector<std::uint64_t> steps(end - start);
    for (std::size_t r = start; r < end; ++r) steps[r - start] = (values[r] - stats.min_value) / stats.gcd;
    // The fit sees normalised steps and counts x from 0 in each block, so a block's line depends
    // on neither the block's position nor the other blocks' lines. The stats stay those of the
    // whole column.
    Fit fit = fit_line(steps);
    blocks.push_back({fit.line, fit.num_bits, std::move(fit.residuals)});
  }
  return encode_blockwise_linear(stats, blocks);
}

}  // namespace orvalin::kit
