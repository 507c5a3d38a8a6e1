/*
 * Moves a skip reader forward through a posting list. Leaving a full block takes its 128 docs off
 * docs_left and adds its packed bytes and term-frequency sum to the two offsets, using the old
 * entry before the next one replaces it. The single step does this on the reader itself, while the
 * walk to a target does it on local copies and stores them once it stops; both must keep the same
 * bookkeeping.
 */
#include "engine/postings/skip_reader.h"

#include "engine/storage/invariant.h"

namespace orvalin {

void read_skip_entry(SkipReader& reader) {
  // skip_pos grows only after the check below has passed, so the subtraction in it cannot wrap.
  const std::size_t size = skip_entry_size(reader.record_option);
  // Opening checked that the skip data holds an entry for every full block.
  if (reader.skip_data.len() - reader.skip_pos < size) invariant_failed("skip entry cut short");
  std::uint32_t last_doc = 0;
  reader.block_info = decode_skip_entry(reader.skip_data.data() + reader.skip_pos, reader.record_option, last_doc);
  reader.block_last_doc = last_doc;
  reader.skip_pos += size;
}

namespace {

// The walk over full blocks reads only what it accumulates from each entry passed (last doc,
// widths, term-frequency sum) and decodes the entry it stops on in full.
template <RecordOption Option>
void walk_full_blocks(SkipReader& reader, DocId target) {
  constexpr std::size_t kSize = skip_entry_size(Option);
  const std::uint8_t* entries = reader.skip_data.data();
  const std::size_t entries_len = reader.skip_data.len();
  // This refers into block_info, which the walk overwrites when it stops, so the size and sum are
  // copied out before the loop.
  const auto& current = std::get<FullBlock>(reader.block_info);
  std::size_t pos = reader.skip_pos;
  std::uint32_t docs_left = reader.docs_left;
  std::uint64_t offset = reader.block_offset;
  std::uint64_t positions = reader.positions_offset;
  DocId last_doc = reader.block_last_doc;
  DocId prev_last_doc = reader.prev_block_last_doc;
  std::uint64_t block_bytes = full_block_bytes(current);
  std::uint32_t tf_sum = current.tf_sum;
  while (true) {
    // A full block guarantees at least 128 docs left, so this cannot wrap. A list of 300 docs goes
    // 300, 172, 44 and ends in a tail of 44; one of 256 goes 256, 128, 0 and ends in an empty
    // tail.
    docs_left -= kBlockDocs;
    offset += block_bytes;
    positions += tf_sum;
    prev_last_doc = last_doc;
    if (docs_left < kBlockDocs) {
      last_doc = TERMINATED;
      reader.block_info = VIntTail{docs_left};
      break;
    }
    // Opening checked that the skip data holds an entry for every full block.
    if (entries_len - pos < kSize) invariant_failed("skip entry cut short");
    const std::uint8_t* entry = entries + pos;
    pos += kSize;
    last_doc = read_entry_u32(entry);
    // Equality stops the walk too, because the last doc belongs to its block.
    if (last_doc >= target) {
      reader.block_info = decode_skip_entry(entry, Option, last_doc);
      break;
    }
    // Kept for the next round, which adds them once this block is passed.
    block_bytes = entry_block_bytes<Option>(entry);
    tf_sum = entry_tf_sum<Option>(entry);
  }
  reader.skip_pos = pos;
  reader.docs_left = docs_left;
  reader.block_offset = offset;
  reader.positions_offset = positions;
  reader.block_last_doc = last_doc;
  reader.prev_block_last_doc = prev_last_doc;
}

}  // namespace

void advance_skip_reader_to(SkipReader& reader, DocId target) {
  if (reader.block_last_doc >= target) return;
  // The walk needs a FullBlock in block_info, so a reader already in the tail skips it and is
  // moved only by the loop at the end.
  if (std::holds_alternative<FullBlock>(reader.block_info)) {
    switch (reader.record_option) {
      case RecordOption::Basic: walk_full_blocks<RecordOption::Basic>(reader, target); break;
      case RecordOption::WithFreqs: walk_full_blocks<RecordOption::WithFreqs>(reader, target); break;
      case RecordOption::WithFreqsAndPositions:
        walk_full_blocks<RecordOption::WithFreqsAndPositions>(reader, target);
        break;
    }
  }
  while (reader.block_last_doc < target && reader.block_offset != kPastTheEnd) advance_skip_reader(reader);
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
  // Leaving the tail adds nothing to positions_offset, and calling again once exhausted sets the
  // same values.
  reader.docs_left = 0;
  reader.block_offset = kPastTheEnd;
  reader.prev_block_last_doc = reader.block_last_doc;
  reader.block_last_doc = TERMINATED;
  reader.block_info = VIntTail{0};
}

}  // namespace orvalin
