#pragma once
// The position of a walk over a posting list: the current block's skip entry and where its
// bytes start. It moves forward only, through the full blocks, then the tail, then exhausted.
#include <cstdint>
#include <limits>

#include "engine/postings/doc_id.h"
#include "engine/postings/skip_entry.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

// block_offset once the reader has moved past the tail; never used as an offset.
inline constexpr std::uint64_t kPastTheEnd = std::numeric_limits<std::uint64_t>::max();

struct SkipReader {
  OwnedBytes skip_data;                 // all skip entries of the list
  std::size_t skip_pos = 0;             // the first entry not yet read; moving it keeps the
                                        // owner's reference count untouched
  std::uint64_t block_offset = 0;       // of the current block inside the postings' data
  std::uint64_t positions_offset = 0;   // sum of tf_sum over the full blocks passed
  DocId block_last_doc = 0;             // TERMINATED in the tail
  DocId prev_block_last_doc = 0;        // start of the current block's delta decoding
  std::uint32_t docs_left = 0;          // from the current block to the end of the list
  BlockInfo block_info = VIntTail{};
  RecordOption record_option = RecordOption::Basic;  // sizes the skip entries
};

// Decodes the next skip entry into block_last_doc and block_info and drops it from skip_data.
void read_skip_entry(SkipReader& reader);
// Moves past the current block; past the tail it stays exhausted.
void advance_skip_reader(SkipReader& reader);
// Moves past blocks until the current block's last doc is at least target, as repeated
// advance_skip_reader calls do; the tail's TERMINATED ends the walk for every target callers
// pass, and an exhausted reader ends it whatever the target.
void advance_skip_reader_to(SkipReader& reader, DocId target);

}  // namespace orvalin
