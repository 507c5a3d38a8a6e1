/*
 * Unpacks one skip entry into a FullBlock, leaving the fields that the record option does not
 * store at zero.
 */
#include "engine/postings/skip_entry.h"

namespace orvalin {
namespace {

// A block-max term frequency too large for its byte.
constexpr std::uint8_t kUnknownMaxTermFreq = 255;

}  // namespace

FullBlock decode_skip_entry(const std::uint8_t* entry, RecordOption option, std::uint32_t& last_doc) {
  last_doc = read_entry_u32(entry);
  FullBlock block;
  block.doc_width = entry[4] & kDocWidthBits;
  block.strict = (entry[4] & kStrictBit) != 0;
  if (option == RecordOption::Basic) return block;
  block.tf_width = entry[5];
  // The block-max pair is the entry's last two bytes: 6 and 7 of 8, or 10 and 11 when the sum
  // takes 6 to 9.
  std::size_t at = 6;
  if (option == RecordOption::WithFreqsAndPositions) {
    block.tf_sum = read_entry_u32(entry + 6);
    at = 10;
  }
  block.max_fieldnorm_id = entry[at];
  block.max_term_freq = entry[at + 1] == kUnknownMaxTermFreq ? 0xFFFFFFFF : entry[at + 1];
  return block;
}

}  // namespace orvalin
