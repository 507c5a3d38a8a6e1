#include "engine/postings/skip_reader.h"

#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

std::uint32_t read_u32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

constexpr std::uint8_t kDocWidthBits = 0x1F;
constexpr std::uint8_t kStrictBit = 0x40;
// A block-max term frequency too large for its byte.
constexpr std::uint8_t kUnknownMaxTermFreq = 255;

}  // namespace

FullBlock decode_skip_entry(const std::uint8_t* entry, RecordOption option, std::uint32_t& last_doc) {
  last_doc = read_u32(entry);
  FullBlock block;
  block.doc_width = entry[4] & kDocWidthBits;
  block.strict = (entry[4] & kStrictBit) != 0;
  if (option == RecordOption::Basic) return block;
  block.tf_width = entry[5];
  std::size_t at = 6;
  if (option == RecordOption::WithFreqsAndPositions) {
    block.tf_sum = read_u32(entry + 6);
    at = 10;
  }
  block.max_fieldnorm_id = entry[at];
  block.max_term_freq = entry[at + 1] == kUnknownMaxTermFreq ? 0xFFFFFFFF : entry[at + 1];
  return block;
}

void read_skip_entry(SkipReader& reader) {
  const std::size_t size = skip_entry_size(reader.record_option);
  // Opening checked that the skip data holds an entry for every full block.
  if (reader.skip_data.len() < size) invariant_failed("skip entry cut short");
  std::uint32_t last_doc = 0;
  reader.block_info = decode_skip_entry(reader.skip_data.data(), reader.record_option, last_doc);
  reader.block_last_doc = last_doc;
  reader.skip_data.advance(size);
}

void advance_skip_reader(SkipReader& reader) {
  if (const auto* block = std::get_if<FullBlock>(&reader.block_info)) {
    reader.docs_left -= kBlockDocs;
    reader.block_offset += full_block_bytes(*block);
    reader.positions_offset += block->tf_sum;
    reader.prev_block_last_doc = reader.block_last_doc;
    if (reader.docs_left >= kBlockDocs) {
      read_skip_entry(reader);
    } else {
      reader.block_last_doc = TERMINATED;
      reader.block_info = VIntTail{reader.docs_left};
    }
    return;
  }
  reader.docs_left = 0;
  reader.block_offset = kPastTheEnd;
  reader.prev_block_last_doc = reader.block_last_doc;
  reader.block_last_doc = TERMINATED;
  reader.block_info = VIntTail{0};
}

}  // namespace orvalin
