#pragma once
// BlockPostings: a term's posting list in one segment, read one block at a time. Full blocks
// hold 128 docs bit-packed in the four-lane layout, each with a skip entry; the last block of
// fewer than 128 docs is VInt-coded. Exactly one block is decoded at a time, into two fixed
// buffers of 128 slots, and only when its docs are asked for.
//
// Everything about the list's layout is checked when it is opened, so moving, seeking and
// decoding never fail and never read outside the term's bytes. Targets never decrease and
// never exceed TERMINATED.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/postings/doc_id.h"
#include "engine/postings/skip_reader.h"
#include "engine/schema/field_options.h"
#include "engine/storage/file_slice.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"
#include "engine/termdict/term_info.h"

namespace orvalin {

// What happens to the term frequencies of a list.
enum class FreqMode : std::uint8_t {
  Absent = 0,   // the list has none; every term frequency reads 1
  Skipped = 1,  // they are stepped over; every term frequency reads 1
  Decoded = 2,  // they are decoded into term_freqs
};

// Kernel selector value of the portable decoders; any other value selects the vector forms (the
// doc decoders' AVX2 forms where the processor has them, else SSE).
inline constexpr std::uint8_t kPortableKernels = 1;

struct BlockPostings {
  alignas(64) std::array<DocId, kBlockDocs> docs;
  std::uint64_t doc_count = 0;  // valid slots of docs; the others hold TERMINATED in a tail
  std::uint8_t doc_kernel = 0;
  alignas(64) std::array<std::uint32_t, kBlockDocs> term_freqs;
  std::uint64_t term_freq_count = 0;
  std::uint8_t term_freq_kernel = 0;
  SkipReader skip_reader;
  OwnedBytes data;  // the blocks after the skip entries: full blocks, then the tail
  std::uint32_t doc_freq = 0;
  bool loaded = false;  // the buffers hold the block that the skip reader stands on
  FreqMode freq_mode = FreqMode::Absent;
  std::optional<float> cached_block_max_score;  // cleared whenever the block changes
};

// Opens the postings of one term of a field, standing on its first block, decoded.
// `field_postings` is the field's postings slice, which the term's postings range is relative
// to; `field_option` is what the field records. Term frequencies are decoded only when
// `want_freqs` and the list records them.
//
// Errors (invalid data): the term's range outside the field's postings; a cut skip length
// ("Reach end of buffer while reading VInt"); a skip length beyond the bytes after it; skip
// entries that are not one per full block at the record option's entry size; a term-frequency
// width above 32; blocks that run past the term's bytes; tail VInts cut short or above 32 bits.
// A read error of the field's bytes is returned as it is.
IoResult<BlockPostings> open_block_postings(const FileSlice& field_postings, RecordOption field_option,
                                            const TermInfo& term_info, bool want_freqs);
// The form of a query that records `query_option`: term frequencies are decoded only when both
// the query's and the field's options record them.
IoResult<BlockPostings> open_block_postings(const FileSlice& field_postings, RecordOption field_option,
                                            const TermInfo& term_info, RecordOption query_option);

// Decodes the current block into the buffers unless it is loaded.
void load_postings_block(BlockPostings& postings);
// Moves, without decoding, to the first block whose last doc is at least target.
void skip_to_block(BlockPostings& postings, DocId target);
// Moves to the next block and decodes it.
void advance_block_postings(BlockPostings& postings);
// The slot (0 to 127) of the first doc at or after target, moving forward and decoding as
// needed; the slot holds TERMINATED when the list has no such doc.
std::size_t seek_block_postings(BlockPostings& postings, DocId target);

inline std::span<const DocId> block_docs(const BlockPostings& postings) {
  return std::span<const DocId>(postings.docs.data(), postings.doc_count);
}
inline std::span<const std::uint32_t> block_term_freqs(const BlockPostings& postings) {
  return std::span<const std::uint32_t>(postings.term_freqs.data(), postings.term_freq_count);
}

// Releases the list's bytes; the postings are empty afterwards.
void drop_block_postings(BlockPostings& postings);

// The term frequency and fieldnorm id that bound the score of every doc of the current block.
// A list read without term frequencies scores every doc with frequency 1, whatever its skip
// entries say, so its bound is frequency 1 at the shortest norm (id 0); a decoded list's bound
// is the block's maximum, never below 1.
struct BlockMaxBound {
  std::uint32_t term_freq = 1;
  std::uint8_t fieldnorm_id = 0;
};
BlockMaxBound block_max_bound(BlockPostings& postings);

}  // namespace orvalin
