/*
 * Opens, combines and counts the bit sets of alive documents. Opening checks the body's sizes, so
 * that lookups below the max value stay within the words. Opening and intersecting both finish in
 * the private constructor, which counts the alive documents once and stores the number.
 */
#include "engine/index/alive_bitset.h"

#include <fmt/format.h>

#include <bit>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace orvalin {

namespace {
constexpr std::size_t kMaxValueBytes = 4;
constexpr std::size_t kWordBytes = 8;
}  // namespace

EngineResult<AliveBitSet> AliveBitSet::open(OwnedBytes body) {
  if (body.len() < kMaxValueBytes) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("the deletes file holds {} bytes, fewer than its 4-byte document count", body.len())));
  }
  const std::uint32_t max_value = tolvaran::load_u32_le(body.data());
  OwnedBytes words = body.slice_from(kMaxValueBytes);
  // Counting loads eight bytes at a time, so a partial word at the end would be read past its end.
  if (words.len() % kWordBytes != 0) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("the deletes file's bitset of {} bytes is not a whole number of 64-bit words", words.len())));
  }
  // Spare bits are accepted, missing ones are not: 70 documents need two words, and one word with
  // its 64 bits is refused.
  if (max_value > words.len() * 8) {
    return engine_failure(EngineError::data_corruption(fmt::format(
        "the deletes file covers {} documents but its bitset holds only {} bits", max_value, words.len() * 8)));
  }
  return AliveBitSet(std::move(words), max_value);
}

EngineResult<AliveBitSet> AliveBitSet::intersect(const AliveBitSet& a, const AliveBitSet& b) {
  if (a.max_value_ != b.max_value_ || a.words_.len() != b.words_.len()) {
    return engine_failure(InvalidArgument{fmt::format(
        "alive sets differ: {} documents in {} bytes against {} documents in {} bytes", a.max_value_,
        a.words_.len(), b.max_value_, b.words_.len())});
  }
  std::vector<std::uint8_t> both(a.words_.len());
  // The AND works on single bytes, as both sets place a doc's bit in the same byte.
  for (std::size_t i = 0; i < both.size(); ++i) both[i] = a.words_[i] & b.words_[i];
  return AliveBitSet(OwnedBytes::from_vector(std::move(both)), a.max_value_);
}

// The constructor calls this to fill num_alive_, so it may use only words_ and max_value_, which
// are set earlier.
std::uint32_t AliveBitSet::count_alive_below(std::uint32_t limit) const {
  const std::uint64_t bits = std::min<std::uint64_t>({limit, max_value_, words_.len() * 8});
  const std::size_t whole_words = bits / 64;
  std::uint64_t count = 0;
  for (std::size_t w = 0; w < whole_words; ++w) count += std::popcount(tolvaran::load_u64_le(words_.data() + w * 8));
  // A limit of 70 counts one whole word, then masks the next with 0x3F to keep its low 6 bits.
  // With no rest the load must be skipped: at 128 bits in 16 bytes it would start past the end.
  if (const std::uint64_t rest = bits % 64; rest != 0) {
    const std::uint64_t word = tolvaran::load_u64_le(words_.data() + whole_words * 8);
    count += std::popcount(word & ((std::uint64_t{1} << rest) - 1));
  }
  return static_cast<std::uint32_t>(count);
}

}  // namespace orvalin
