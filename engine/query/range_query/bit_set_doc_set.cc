/*
 * Walks a bitmap of docs word by word. The cursor word holds the bits not yet returned, and taking
 * a doc clears its bit. Advance and seek share that cursor, which moves only forwards.
 */
#include "engine/query/range_query/bit_set_doc_set.h"

#include <bit>

namespace orvalin {

DocBitSet::DocBitSet(std::uint32_t max_doc)
    : words_((static_cast<std::size_t>(max_doc) + 63) / 64, 0), max_doc_(max_doc) {}

BitSetDocSet::BitSetDocSet(DocBitSet bits) : bits_(std::move(bits)) {
  if (!bits_.words().empty()) cursor_word_ = bits_.words()[0];
  doc_ = take_next();
}

DocId BitSetDocSet::take_next() {
  const std::vector<std::uint64_t>& words = bits_.words();
  while (cursor_word_ == 0) {
    if (cursor_bucket_ >= words.size()) return TERMINATED;
    ++cursor_bucket_;
    if (cursor_bucket_ == words.size()) return TERMINATED;
    cursor_word_ = words[cursor_bucket_];
  }
  const int bit = std::countr_zero(cursor_word_);
  // Clears the lowest set bit: 0b1100 gives bit 2 and leaves 0b1000.
  cursor_word_ &= cursor_word_ - 1;
  return cursor_bucket_ * 64 + static_cast<std::uint32_t>(bit);
}

DocId BitSetDocSet::advance() {
  doc_ = take_next();
  return doc_;
}

DocId BitSetDocSet::seek(DocId target) {
  if (target >= bits_.max_doc()) {
    cursor_word_ = 0;
    cursor_bucket_ = static_cast<std::uint32_t>(bits_.words().size());
    doc_ = TERMINATED;
    return doc_;
  }
  const std::uint32_t target_bucket = target / 64;
  if (target_bucket > cursor_bucket_) {
    cursor_bucket_ = target_bucket;
    // Drops the docs below the target: target 70 is bit 6 of word 1, so bits 0 to 5 are masked
    // off.
    cursor_word_ = bits_.words()[target_bucket] & (~std::uint64_t{0} << (target % 64));
    doc_ = take_next();
    return doc_;
  }
  while (doc_ < target) advance();
  return doc_;
}

}  // namespace orvalin
