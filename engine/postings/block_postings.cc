/*
 * Reads one term's posting list, doc ids with optional term frequencies, a block at a time.
 * Opening splits the term's bytes into skip entries and block data, has them checked and loads the
 * first block; the skip reader then says where a block starts and how it is packed, and
 * load_postings_block() decodes it into fixed arrays in BlockPostings. Moving and decoding are
 * separate steps joined by the loaded flag: skip_to_block() may move without decoding, so
 * load_postings_block() must run before docs are read, while seek_block_postings() and
 * advance_block_postings() do both.
 */
#include "engine/postings/block_postings.h"

#include <algorithm>
#include <utility>

#include "engine/bitpack/unpack_block_4x.h"
#include "engine/bitpack/unpack_block_4x_avx2.h"
#include "engine/postings/postings_check.h"
#include "engine/storage/vint.h"

namespace orvalin {
namespace {

using bitpack::FourLaneOutput;

// A strict block continues from one before its first doc, so a list can begin at doc 0.
constexpr std::uint32_t kStrictStartBeforeZero = 0xFFFFFFFF;

IoResult<OwnedBytes> read_term_bytes(const FileSlice& field_postings, const ByteRange& range) {
  if (range.start > range.end || range.end > field_postings.len()) {
    return io_failure(IoError::invalid_data("Postings range lies outside the field's postings"));
  }
  return field_postings.read_file_slice_range(range.start, range.end);
}

// Reads a tail VInt that opening checked: whole, inside the bytes and within 32 bits. The read
// stays inside the bytes whatever they hold.
std::uint32_t read_checked_vint(std::span<const std::uint8_t> bytes, std::size_t& pos) {
  std::uint32_t value = 0;
  unsigned shift = 0;
  while (pos < bytes.size()) {
    const std::uint8_t byte = bytes[pos++];
    // Seven bits a byte, lowest first, ended by a set high bit: 0x2C 0x82 gives 44 + (2 << 7) =
    // 300. The guard keeps the shift below 32, as a wider one is undefined.
    if (shift < 32) value |= std::uint32_t{byte & 0x7Fu} << shift;
    if (byte & 0x80) break;
    shift += 7;
  }
  return value;
}

void load_full_block(BlockPostings& postings, const FullBlock& block) {
  const auto input = postings.data.as_slice().subspan(postings.skip_reader.block_offset);
  const FourLaneOutput docs(postings.docs);
  const std::uint32_t prev = postings.skip_reader.prev_block_last_doc;
  const bool portable = postings.doc_kernel == kPortableKernels;
  std::size_t consumed = 0;
  if (block.strict) {
    // 0xFFFFFFFF plus one wraps to 0, which makes doc 0 reachable. In a well-formed list prev is 0
    // only for the first block, since 128 strictly ascending docs before it would end at 127 or
    // later.
    const std::uint32_t initial = prev == 0 ? kStrictStartBeforeZero : prev;
    consumed = portable ? bitpack::unpack_strict_sorted_block_4x_scalar(input, initial, docs, block.doc_width)
                        : bitpack::unpack_strict_sorted_block_4x_simd(input, initial, docs, block.doc_width);
  } else {
    consumed = portable ? bitpack::unpack_sorted_block_4x_scalar(input, prev, docs, block.doc_width)
                        : bitpack::unpack_sorted_block_4x_simd(input, prev, docs, block.doc_width);
  }
  postings.doc_count = kBlockDocs;
  // Without decoded frequencies term_freqs keeps the ones that opening put there, so each doc
  // counts as occurring once.
  if (postings.freq_mode != FreqMode::Decoded) return;
  const auto freqs_input = input.subspan(consumed);
  const FourLaneOutput freqs(postings.term_freqs);
  if (postings.term_freq_kernel == kPortableKernels) {
    bitpack::unpack_block_4x_scalar(freqs_input, freqs, block.tf_width);
  } else {
    bitpack::unpack_block_4x_sse3(freqs_input, freqs, block.tf_width);
  }
  if (block.strict) {
    // Strict blocks store each frequency less one, so a stored 0 means 1.
    for (auto& freq : postings.term_freqs) ++freq;
  }
  postings.term_freq_count = kBlockDocs;
}

void load_tail(BlockPostings& postings, std::uint32_t count) {
  postings.doc_count = count;
  // Unused slots must not keep docs of the block before: the search compares slots past count and
  // relies on ascending values.
  postings.docs.fill(TERMINATED);
  if (count == 0) return;
  const auto bytes = postings.data.as_slice();
  std::size_t pos = postings.skip_reader.block_offset;
  std::uint32_t doc = postings.skip_reader.prev_block_last_doc;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Gaps add up from the last doc of the block before: with 200 there, gaps 3 and 5 give docs
    // 203 and 208.
    doc += read_checked_vint(bytes, pos);
    postings.docs[i] = doc;
  }
  if (postings.freq_mode != FreqMode::Decoded || pos >= bytes.size()) return;
  postings.term_freq_count = count;
  postings.term_freqs.fill(TERMINATED);
  for (std::uint32_t i = 0; i < count; ++i) postings.term_freqs[i] = read_checked_vint(bytes, pos);
}

// Call it after every move of the skip reader: with loaded still set, load_postings_block() would
// return at once and leave the old block's docs in place, and the cached score belongs to the old
// block too.
void leave_block(BlockPostings& postings) {
  postings.loaded = false;
  postings.cached_block_max_score.reset();
}

// Slot of the first doc at or after target in a block whose docs ascend: seven branch-free
// steps; slot 127 is never compared.
std::size_t lower_bound_slot(const std::array<DocId, kBlockDocs>& docs, DocId target) {
  // If slot 100 holds the first doc at or after target, i goes 64, 96, 96, 96, 100, 100, 100. When
  // all docs are below target the result is 127, so the caller must still compare that slot.
  std::size_t i = docs[63] < target ? 64 : 0;
  i += docs[i + 31] < target ? 32 : 0;
  i += docs[i + 15] < target ? 16 : 0;
  i += docs[i + 7] < target ? 8 : 0;
  i += docs[i + 3] < target ? 4 : 0;
  i += docs[i + 1] < target ? 2 : 0;
  i += docs[i] < target ? 1 : 0;
  return i;
}

// Damaged docs (out of order, or above the block's skip entry) can leave the search on a doc
// below the target; then the blocks are scanned one by one. A tail's unused slots hold
// TERMINATED, so the scan ends in the tail at the latest.
std::size_t scan_for_target(BlockPostings& postings, DocId target) {
  while (true) {
    for (std::size_t i = 0; i < kBlockDocs; ++i) {
      if (postings.docs[i] >= target) return i;
    }
    if (std::holds_alternative<VIntTail>(postings.skip_reader.block_info)) {
      return std::min<std::size_t>(postings.doc_count, kBlockDocs - 1);
    }
    advance_block_postings(postings);
  }
}

}  // namespace

IoResult<BlockPostings> open_block_postings(const FileSlice& field_postings, RecordOption field_option,
                                            const TermInfo& term_info, bool want_freqs) {
  auto bytes = read_term_bytes(field_postings, term_info.postings_bytes);
  if (!bytes) return io_failure(std::move(bytes.error()));

  const std::uint32_t doc_freq = term_info.doc_freq;
  // 300 docs make two full blocks and a tail of 44; fewer than 128 make a tail alone, whose bytes
  // have no skip length in front.
  const std::uint64_t full_blocks = doc_freq / kBlockDocs;
  BlockPostings postings;
  SkipReader& reader = postings.skip_reader;
  RecordOption option = field_option;
  if (full_blocks == 0) {
    postings.data = std::move(*bytes);
  } else {
    std::size_t pos = 0;
    const auto skip_len = read_vint(bytes->as_slice(), pos);
    if (!skip_len) return io_failure(skip_len.error());
    // Compared with the bytes left, because adding an oversized length to pos could wrap around.
    if (*skip_len > bytes->len() - pos) {
      return io_failure(IoError::invalid_data("Skip length runs past the end of the postings"));
    }
    const std::size_t skip_end = pos + static_cast<std::size_t>(*skip_len);
    reader.skip_data = bytes->read_owned_bytes_range(pos, skip_end);
    postings.data = bytes->slice_from(skip_end);
    // Entries shorter than those of a list with term frequencies mean a docs-only list.
    if (*skip_len < 8 * full_blocks) option = RecordOption::Basic;
    if (*skip_len != full_blocks * skip_entry_size(option)) {
      return io_failure(IoError::invalid_data("Skip entries do not match the record option"));
    }
  }
  if (option == RecordOption::Basic) {
    postings.freq_mode = FreqMode::Absent;
  } else {
    postings.freq_mode = want_freqs ? FreqMode::Decoded : FreqMode::Skipped;
  }
  const auto tail_docs = static_cast<std::uint32_t>(doc_freq % kBlockDocs);
  // Must come before the first load: read_checked_vint() and the block loaders take the layout as
  // given and report no errors.
  if (auto checked = check_postings_blocks(reader.skip_data, option, postings.data, tail_docs,
                                           postings.freq_mode == FreqMode::Decoded);
      !checked) {
    return io_failure(std::move(checked.error()));
  }

  reader.docs_left = doc_freq;
  reader.record_option = option;
  if (full_blocks == 0) {
    // With a tail alone there is no skip entry to read, so the reader is set by hand; TERMINATED
    // as last doc keeps skip_to_block() from moving past the tail.
    reader.block_last_doc = TERMINATED;
    reader.block_info = VIntTail{doc_freq};
  } else {
    read_skip_entry(reader);
  }
  postings.docs.fill(TERMINATED);
  postings.term_freqs.fill(1);
  postings.doc_freq = doc_freq;
  load_postings_block(postings);
  return postings;
}

IoResult<BlockPostings> open_block_postings(const FileSlice& field_postings, RecordOption field_option,
                                            const TermInfo& term_info, RecordOption query_option) {
  const bool want_freqs = query_option != RecordOption::Basic && field_option != RecordOption::Basic;
  return open_block_postings(field_postings, field_option, term_info, want_freqs);
}

void load_postings_block(BlockPostings& postings) {
  if (postings.loaded) return;
  if (const auto* block = std::get_if<FullBlock>(&postings.skip_reader.block_info)) {
    load_full_block(postings, *block);
  } else {
    load_tail(postings, std::get<VIntTail>(postings.skip_reader.block_info).doc_count);
  }
  postings.loaded = true;
}

void skip_to_block(BlockPostings& postings, DocId target) {
  // Returns without touching a block that may hold target, loaded or not. After a move the new
  // block stays undecoded, so block_max_bound() can judge a full block from its skip entry alone.
  if (postings.skip_reader.block_last_doc >= target) return;
  advance_skip_reader_to(postings.skip_reader, target);
  leave_block(postings);
}

void advance_block_postings(BlockPostings& postings) {
  advance_skip_reader(postings.skip_reader);
  leave_block(postings);
  load_postings_block(postings);
}

// There is no way back: a target below the current block's docs gives its slot 0.
std::size_t seek_block_postings(BlockPostings& postings, DocId target) {
  skip_to_block(postings, target);
  load_postings_block(postings);
  const std::size_t slot = lower_bound_slot(postings.docs, target);
  if (postings.docs[slot] >= target) [[likely]] return slot;
  return scan_for_target(postings, target);
}

void drop_block_postings(BlockPostings& postings) {
  postings.data = OwnedBytes();
  postings.skip_reader.skip_data = OwnedBytes();
  postings.skip_reader.skip_pos = 0;
}

BlockMaxBound block_max_bound(BlockPostings& postings) {
  if (postings.freq_mode != FreqMode::Decoded) return BlockMaxBound{};
  if (const auto* block = std::get_if<FullBlock>(&postings.skip_reader.block_info)) {
    return BlockMaxBound{std::max<std::uint32_t>(block->max_term_freq, 1), block->max_fieldnorm_id};
  }
  // A tail has no skip entry with a stored maximum, so it must be decoded and its frequencies
  // searched. Starting at 1 keeps the bound at one or more even for an empty tail.
  load_postings_block(postings);
  std::uint32_t max_freq = 1;
  for (const std::uint32_t freq : block_term_freqs(postings)) max_freq = std::max(max_freq, freq);
  return BlockMaxBound{max_freq, 0};
}

}  // namespace orvalin
