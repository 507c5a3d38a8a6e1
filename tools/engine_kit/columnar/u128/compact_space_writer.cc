/*
 * Maps 128-bit values to small codes by numbering the positions inside the given ranges, then
 * writes a header, the codes packed at one width, and a footer that describes the ranges. The
 * footer's length comes last, so it is found from the end. Overrides replace fields as written but
 * do not change how the codes are computed.
 */
#include "tools/engine_kit/columnar/u128/compact_space_writer.h"

#include <algorithm>

#include "tools/engine_kit/columnar/column_values/bit_packer.h"

namespace orvalin::kit {
namespace {

// The code of a value: its place in the ranges, numbered from 1; 0 for a value in no range.
std::uint64_t code_of(const std::vector<std::pair<u128, u128>>& ranges, u128 value) {
  // Ranges (5, 7) and (9, 9) give 5, 6, 7 the codes 1, 2, 3 and 9 the code 4, while 8 gets 0.
  std::uint64_t first_code = 1;
  for (const auto& [start, end] : ranges) {
    if (start <= value && value <= end) return first_code + static_cast<std::uint64_t>(value - start);
    first_code += static_cast<std::uint64_t>(end - start) + 1;
  }
  return 0;
}

}  // namespace

// Low 7 bits go first, and the high bit marks the last byte rather than the ones before it: 300
// becomes 0x2C, 0x82. Zero still takes one byte, 0x80.
void append_vint128(std::vector<std::uint8_t>& out, u128 value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value | 0x80));
}

WrittenCompactSpace write_compact_space(const CompactSpaceInput& input) {
  WrittenCompactSpace written;
  for (const u128 value : input.values) written.codes.push_back(code_of(input.ranges, value));
  const std::uint64_t largest_code = written.codes.empty() ? 0 : *std::ranges::max_element(written.codes);
  // An override narrower than the largest code makes pack_bits drop high bits, while the returned
  // codes keep their full values.
  const std::uint8_t num_bits = input.num_bits.value_or(bit_width_of_u64(largest_code));
  const u128 num_vals = input.num_vals.value_or(input.values.size());

  std::vector<std::uint8_t>& out = written.bytes;
  append_vint128(out, static_cast<std::uint64_t>(num_vals));  // the header's copy, a 64-bit VInt
  out.push_back(input.codec);
  written.header_length = out.size();

  const auto packed = pack_bits(written.codes, num_bits);
  out.insert(out.end(), packed.begin(), packed.end());
  // These eight bytes count towards the footer length written at the end.
  std::vector<std::uint8_t> footer(8, 0xEE);
  const auto [smallest, largest] = input.values.empty() ? std::pair<u128, u128>{0, 0}
                                                        : std::pair{*std::ranges::min_element(input.values),
                                                                    *std::ranges::max_element(input.values)};
  append_vint128(footer, input.min_value.value_or(smallest));
  append_vint128(footer, input.max_value.value_or(largest));
  append_vint128(footer, num_vals);
  footer.push_back(num_bits);
  if (input.raw_ranges) {
    footer.insert(footer.end(), input.raw_ranges->begin(), input.raw_ranges->end());
  } else {
    append_vint128(footer, input.ranges.size());
    u128 previous_end = 0;
    for (const auto& [start, end] : input.ranges) {
      // Each start is stored as its distance from the previous end, which is why the ranges must
      // ascend. (5, 7), (9, 9) is written as 5, 2 and then 2, 0.
      append_vint128(footer, start - previous_end);
      append_vint128(footer, end - start);
      previous_end = end;
    }
  }
  out.insert(out.end(), footer.begin(), footer.end());
  // The length leaves out its own four bytes.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(footer.size() >> (8 * i)));
  return written;
}

}  // namespace orvalin::kit
