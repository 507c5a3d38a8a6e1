#pragma once
// One skip entry per full postings block: the block's last doc, its bit widths and, when the
// list records term frequencies, the block-max fields. Entries are 5 bytes for docs only, 8 with
// term frequencies and 12 with positions (which add the block's term-frequency sum).
#include <cstddef>
#include <cstdint>
#include <variant>

#include "engine/schema/field_options.h"

namespace orvalin {

inline constexpr std::size_t kBlockDocs = 128;

// The decoded entry of a full block.
struct FullBlock {
  std::uint8_t doc_width = 0;  // 0 to 31
  bool strict = false;         // doc gaps stored less one, term frequencies less one
  std::uint8_t tf_width = 0;
  std::uint32_t tf_sum = 0;
  std::uint8_t max_fieldnorm_id = 0;
  std::uint32_t max_term_freq = 0;  // the byte 255 reads as 0xFFFFFFFF
};

// The last block of fewer than 128 docs, VInt-coded; 0 docs once the list is exhausted.
struct VIntTail {
  std::uint32_t doc_count = 0;
};

using BlockInfo = std::variant<FullBlock, VIntTail>;

constexpr std::size_t skip_entry_size(RecordOption option) {
  switch (option) {
    case RecordOption::Basic: return 5;
    case RecordOption::WithFreqs: return 8;
    case RecordOption::WithFreqsAndPositions: return 12;
  }
  return 5;
}

// Packed bytes of a full block: both widths' worth of 16-byte groups.
constexpr std::size_t full_block_bytes(const FullBlock& block) {
  return 16 * (std::size_t{block.doc_width} + std::size_t{block.tf_width});
}

// Byte 4 of an entry: the doc width in bits 0 to 4 and the strict flag in bit 6; bits 5 and 7
// mean nothing.
inline constexpr std::uint8_t kDocWidthBits = 0x1F;
inline constexpr std::uint8_t kStrictBit = 0x40;

// What a walk past a block needs of its entry, read without decoding the rest: the widths and
// so the block's packed bytes, and the term-frequency sum.
template <RecordOption Option>
constexpr unsigned entry_tf_width(const std::uint8_t* entry) {
  return Option == RecordOption::Basic ? 0 : entry[5];
}
template <RecordOption Option>
constexpr std::uint64_t entry_block_bytes(const std::uint8_t* entry) {
  return 16 * static_cast<std::uint64_t>((entry[4] & kDocWidthBits) + entry_tf_width<Option>(entry));
}
constexpr std::uint32_t read_entry_u32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
template <RecordOption Option>
constexpr std::uint32_t entry_tf_sum(const std::uint8_t* entry) {
  return Option == RecordOption::WithFreqsAndPositions ? read_entry_u32(entry + 6) : 0;
}

// Decodes the entry at `entry`, which holds at least skip_entry_size(option) bytes.
FullBlock decode_skip_entry(const std::uint8_t* entry, RecordOption option, std::uint32_t& last_doc);

}  // namespace orvalin
