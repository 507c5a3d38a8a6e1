#pragma once
// InvertedIndexReader: one field's inverted index in one segment: its term dictionary, its
// postings and positions bytes, the record option it was indexed with and its token count.
// Built from the segment's composite files on the first request for the field and cached in
// the segment reader; fields without postings get a fresh empty reader each time.
//
// Parts of a field in the segment's composite files:
//   ".term": dictionary bytes | kind (u32 LE, 1 = FST)
//   ".idx":  total tokens (u64 LE) | postings data
//   ".pos":  positions data
#include <cstdint>
#include <memory>

#include "engine/postings/block_postings.h"
#include "engine/schema/field_options.h"
#include "engine/schema/schema.h"
#include "engine/storage/engine_error.h"
#include "engine/storage/file_slice.h"
#include "engine/termdict/term_dictionary.h"

namespace orvalin {

class SegmentReader;

class InvertedIndexReader {
 public:
  InvertedIndexReader(TermDictionary terms, FileSlice postings, FileSlice positions, RecordOption record_option,
                      std::uint64_t total_num_tokens)
      : terms_(std::move(terms)),
        postings_(std::move(postings)),
        positions_(std::move(positions)),
        record_option_(record_option),
        total_num_tokens_(total_num_tokens) {}

  // No terms, no bytes, no tokens.
  static InvertedIndexReader empty(RecordOption record_option);

  const TermDictionary& terms() const { return terms_; }
  const FileSlice& postings_data() const { return postings_; }
  const FileSlice& positions_data() const { return positions_; }
  RecordOption record_option() const { return record_option_; }
  std::uint64_t total_num_tokens() const { return total_num_tokens_; }

  // The term's postings, opened with the lower of the field's and the query's record option.
  // A postings range beyond the field's bytes, or a damaged list, is an I/O error (invalid data).
  EngineResult<BlockPostings> read_postings(const TermInfo& term_info, RecordOption query_option) const;
  // The term's positions bytes; a range beyond the field's positions is data corruption.
  EngineResult<OwnedBytes> read_positions_bytes(const TermInfo& term_info) const;

 private:
  TermDictionary terms_;
  FileSlice postings_;
  FileSlice positions_;
  RecordOption record_option_;
  std::uint64_t total_num_tokens_;
};

using SharedInvertedIndexReader = std::shared_ptr<const InvertedIndexReader>;

// The field's reader, from the segment's cache or built and cached. `field` must be a field of
// the segment's schema.
EngineResult<SharedInvertedIndexReader> open_inverted_index(const SegmentReader& reader, Field field);

}  // namespace orvalin
