#pragma once
// DocBitSet: one bit per doc of a segment, in 64-bit words, doc d being bit d mod 64 of word
// d / 64, with the number of bits set. BitSetDocSet walks the set bits in ascending order and
// jumps whole words on seek.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/query/doc_set.h"

namespace orvalin {

class DocBitSet {
 public:
  // All clear, for docs 0 to max_doc − 1.
  explicit DocBitSet(std::uint32_t max_doc);

  // `doc` must be below max_doc.
  void insert(DocId doc) {
    std::uint64_t& word = words_[doc / 64];
    const std::uint64_t bit = std::uint64_t{1} << (doc % 64);
    len_ += (word & bit) == 0 ? 1 : 0;
    word |= bit;
  }
  bool contains(DocId doc) const { return doc < max_doc_ && ((words_[doc / 64] >> (doc % 64)) & 1) != 0; }

  std::uint32_t max_doc() const { return max_doc_; }
  // The number of distinct docs set.
  std::uint64_t len() const { return len_; }
  const std::vector<std::uint64_t>& words() const { return words_; }

 private:
  std::vector<std::uint64_t> words_;
  std::uint64_t len_ = 0;
  std::uint32_t max_doc_;
};

class BitSetDocSet final : public DocSet {
 public:
  // Stands on the lowest doc set, or on TERMINATED.
  explicit BitSetDocSet(DocBitSet bits);

  DocId advance() override;
  // A target at or beyond max_doc ends the set.
  DocId seek(DocId target) override;
  DocId doc() const override { return doc_; }
  // The number of distinct docs in the set.
  std::uint32_t size_hint() const override { return static_cast<std::uint32_t>(bits_.len()); }
  std::uint64_t cost() const override { return bits_.len(); }

 private:
  // Takes the lowest bit of the cursor word, or of the next word after it that has one.
  DocId take_next();

  DocBitSet bits_;
  std::uint64_t cursor_word_ = 0;    // the bits of the cursor's word not yet returned
  std::uint32_t cursor_bucket_ = 0;  // the index of that word; the word count once exhausted
  DocId doc_ = TERMINATED;
};

}  // namespace orvalin
