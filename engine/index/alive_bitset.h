#pragma once
// AliveBitSet: which documents of a segment are not deleted. Its file body is
//
//   max value (u32 LE: the number of doc ids covered) | 64-bit LE words, doc d at bit d mod 8
//   of byte d div 8
//
// The word bytes are shared, not copied. Bits at or beyond the max value are padding and never
// count as alive documents.
#include <cstdint>

#include "engine/postings/doc_id.h"
#include "engine/storage/engine_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

class AliveBitSet {
 public:
  // Refuses (data corruption) a body shorter than 4 bytes, a word part whose length is not a
  // multiple of 8, and a max value beyond the bits the words hold.
  static EngineResult<AliveBitSet> open(OwnedBytes body);

  // Documents alive in both sets. Both must cover the same doc ids with the same number of
  // bytes; otherwise the extra set is refused as an invalid argument.
  static EngineResult<AliveBitSet> intersect(const AliveBitSet& a, const AliveBitSet& b);

  // False for a doc id at or beyond the max value.
  bool is_alive(DocId doc) const {
    if (doc >= max_value_) return false;
    return (words_[doc / 8] >> (doc % 8)) & 1u;
  }
  bool is_deleted(DocId doc) const { return !is_alive(doc); }

  std::uint32_t max_value() const { return max_value_; }
  std::uint32_t num_alive_docs() const { return num_alive_; }
  // Alive documents among doc ids [0, limit).
  std::uint32_t count_alive_below(std::uint32_t limit) const;
  const OwnedBytes& words() const { return words_; }

 private:
  AliveBitSet(OwnedBytes words, std::uint32_t max_value)
      : words_(std::move(words)), max_value_(max_value), num_alive_(count_alive_below(max_value)) {}

  OwnedBytes words_;
  std::uint32_t max_value_;
  std::uint32_t num_alive_;
};

}  // namespace orvalin
