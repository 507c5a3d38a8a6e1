#pragma once
// The term-info store of one field: the term count, the block metas and the packed entries,
// read in place.
//
//   term count and metas length B (u64 each, B first) | B bytes of block metas | packed entries
#include <cstdint>

#include "engine/storage/owned_bytes.h"
#include "engine/termdict/term_info_block.h"

namespace orvalin {

inline constexpr std::uint64_t kTermInfoStoreHeaderSize = 16;

class TermInfoStore {
 public:
  TermInfoStore() = default;
  TermInfoStore(std::uint64_t term_count, OwnedBytes block_metas, OwnedBytes packed)
      : term_count_(term_count), block_metas_(std::move(block_metas)), packed_(std::move(packed)) {}

  std::uint64_t term_count() const { return term_count_; }
  const OwnedBytes& block_metas() const { return block_metas_; }
  const OwnedBytes& packed() const { return packed_; }

 private:
  std::uint64_t term_count_ = 0;
  OwnedBytes block_metas_;
  OwnedBytes packed_;
};

// The info of `ordinal`; an ordinal at or beyond the term count, or damaged block bytes, is an
// error. One meta read and at most five 8-byte reads; nothing is allocated.
inline DictResult<TermInfo> get_term_info(const TermInfoStore& store, std::uint64_t ordinal) {
  return read_term_info(store.block_metas().as_slice(), store.packed().as_slice(), store.term_count(), ordinal);
}

}  // namespace orvalin
