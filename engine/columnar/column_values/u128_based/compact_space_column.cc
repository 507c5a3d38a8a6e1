/*
 * Parses a 128-bit column stored as bit-packed codes over a compact space. read_u128_column_header
 * consumes the front of the buffer, leaving the body for open_compact_space_column. The body is
 * read from its end: the last four bytes locate the footer, the footer gives the bounds, row
 * count, code width and ranges, and the bytes before it are the codes. Sizes are checked here
 * because CompactSpaceColumn::code returns a plain number and has no way to report a failure.
 */
#include "engine/columnar/column_values/u128_based/compact_space_column.h"

#include <limits>

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "engine/storage/vint.h"

namespace orvalin::columnar {
namespace {

constexpr std::size_t kFooterLengthSize = 4;
constexpr std::size_t kReservedSize = 8;
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr u128 kU128Max = ~u128{0};
// A range entry is two VInt128 of at least one byte each.
constexpr std::size_t kMinRangeEntrySize = 2;

std::unexpected<IoError> invalid(std::string message) { return io_failure(IoError::invalid_data(std::move(message))); }

// Reads the ranges and numbers them. The codes of every range must fit in 32 bits: a wrapped
// compact_start would hand out codes that belong to an earlier range.
IoResult<std::vector<CompactRange>> read_ranges(tolvaran::Bytes footer, std::size_t& pos) {
  const auto count = read_vint(footer, pos);
  if (!count) return io_failure(count.error());
  // The count is bounded before reserve, so a damaged one cannot request a huge allocation.
  // Dividing the bytes left avoids the overflow that multiplying the count could cause: 10 bytes
  // allow at most 5 ranges.
  if (*count > (footer.size() - pos) / kMinRangeEntrySize) {
    return invalid(fmt::format("Compact space claims {} ranges in {} bytes", *count, footer.size() - pos));
  }
  std::vector<CompactRange> ranges;
  ranges.reserve(static_cast<std::size_t>(*count));
  u128 previous_end = 0;
  // Kept in 64 bits so that a range ending at code 2^32 − 1 leaves 2^32 here, which the next
  // range's check catches, instead of wrapping to 0.
  std::uint64_t compact_start = 1;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto gap = read_vint128(footer, pos);
    if (!gap) return io_failure(gap.error());
    const auto length = read_vint128(footer, pos);
    if (!length) return io_failure(length.error());
    // Compared by subtraction because the sums themselves could wrap. The second test adds the gap
    // only after the first has shown that the addition fits.
    if (*gap > kU128Max - previous_end || *length > kU128Max - (previous_end + *gap)) {
      return invalid("Compact space ranges pass the largest 128-bit value");
    }
    // The first test keeps the subtraction in the second from wrapping. With compact_start 1, the
    // longest length accepted is 2^32 − 2, whose last code is 2^32 − 1.
    if (compact_start > kU32Max || *length > kU32Max - compact_start) {
      return invalid("Compact space ranges need codes above 32 bits");
    }
    const u128 start = previous_end + *gap;
    ranges.push_back({start, start + *length, static_cast<std::uint32_t>(compact_start)});
    previous_end = start + *length;
    // A range holds length + 1 values since both ends are included. Entries (10, 4) and (6, 0)
    // give 10 to 14 with codes 1 to 5, then 20 with code 6.
    compact_start += static_cast<std::uint64_t>(*length) + 1;
  }
  return ranges;
}

}  // namespace

IoResult<U128ColumnHeader> read_u128_column_header(OwnedBytes& bytes) {
  const auto num_vals = read_vint(bytes);
  if (!num_vals) return io_failure(num_vals.error());
  if (bytes.len() == 0) return io_failure(IoError::failed_to_fill_whole_buffer());
  const std::uint8_t codec = bytes[0];
  bytes.advance(1);
  if (codec != kCompactSpaceCodec) return invalid(fmt::format("Unknown code `{}.`", codec));
  return U128ColumnHeader{static_cast<std::uint32_t>(*num_vals), codec};
}

IoResult<CompactSpaceColumn> open_compact_space_column(OwnedBytes body) {
  const tolvaran::Bytes bytes = body.as_slice();
  if (bytes.size() < kFooterLengthSize) {
    return invalid(fmt::format("Compact space body of {} bytes has no footer length", bytes.size()));
  }
  const std::uint32_t footer_length = tolvaran::load_u32_le(bytes.data() + bytes.size() - kFooterLengthSize);
  // The size test above keeps this subtraction from wrapping. In a 100-byte body with a 30-byte
  // footer, the codes take bytes 0 to 65, the footer 66 to 95 and its length 96 to 99.
  if (footer_length > bytes.size() - kFooterLengthSize) {
    return invalid(fmt::format("Compact space footer of {} bytes does not fit in a body of {} bytes", footer_length,
                               bytes.size()));
  }
  const std::size_t codes_length = bytes.size() - kFooterLengthSize - footer_length;
  const tolvaran::Bytes footer = bytes.subspan(codes_length, footer_length);
  if (footer.size() < kReservedSize) return io_failure(IoError::failed_to_fill_whole_buffer());
  std::size_t pos = kReservedSize;

  const auto min_value = read_vint128(footer, pos);
  if (!min_value) return io_failure(min_value.error());
  const auto max_value = read_vint128(footer, pos);
  if (!max_value) return io_failure(max_value.error());
  const auto num_vals = read_vint128(footer, pos);
  if (!num_vals) return io_failure(num_vals.error());
  // The width is a plain byte read by index, so it needs its own bound test; read_vint128 makes
  // that test itself.
  if (pos >= footer.size()) return io_failure(IoError::failed_to_fill_whole_buffer());
  const std::uint8_t num_bits = footer[pos++];
  auto ranges = read_ranges(footer, pos);
  if (!ranges) return io_failure(std::move(ranges.error()));

  if (!bitpacker::BitUnpacker::is_valid_width(num_bits)) {
    return invalid(fmt::format("Compact space codes of {} bits cannot be read", num_bits));
  }
  // Every row below num_vals must be readable from the codes.
  const std::uint32_t rows = static_cast<std::uint32_t>(*num_vals);
  // A 32-bit row count times an 8-bit width stays below 2^40, so the product cannot overflow. The
  // byte count is rounded up: 3 rows at 5 bits are 15 bits and need 2 bytes. Width 0 needs none.
  const std::uint64_t bits = std::uint64_t{rows} * num_bits;
  if ((bits + 7) / 8 > codes_length) {
    return invalid(
        fmt::format("Compact space codes of {} rows at {} bits do not fit in {} bytes", rows, num_bits, codes_length));
  }
  // The body is moved only now, when the spans into it are no longer needed; the remaining fields
  // come from values already parsed out of it.
  return CompactSpaceColumn{
      .data = std::move(body),
      .unpacker = bitpacker::BitUnpacker::check_bit_width(num_bits),
      .min_value = *min_value,
      .max_value = *max_value,
      .compact_space = CompactSpace(std::move(*ranges)),
      .num_vals = rows,
      .num_bits = num_bits,
  };
}

}  // namespace orvalin::columnar
