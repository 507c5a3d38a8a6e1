/*
 * Checks a posting list in two passes over its bytes. First the skip entries alone give the total
 * size of the full blocks and the widest term-frequency width, without touching the packed data.
 * That total then serves as the offset where the tail starts, and the tail's VInts are read one by
 * one from there, gaps before term frequencies, through one shared position.
 */
#include "engine/postings/postings_check.h"

#include <algorithm>
#include <limits>
#include <span>

#include "engine/bitpack/block_layout.h"
#include "engine/postings/skip_entry.h"
#include "engine/storage/vint.h"

namespace orvalin {
namespace {

// Leaves pos just after the last value read, so a second call for the term frequencies carries on
// where the gaps ended. A count of 0 reads nothing and succeeds.
IoResult<void> check_tail_values(std::span<const std::uint8_t> bytes, std::size_t& pos, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto value = read_vint(bytes, pos);
    if (!value) return io_failure(value.error());
    if (*value > std::numeric_limits<std::uint32_t>::max()) {
      return io_failure(IoError::invalid_data("Postings tail value does not fit in 32 bits"));
    }
  }
  return {};
}

// The bytes of all full blocks, and the widest term-frequency width among them. The sum cannot
// overflow: an entry adds at most 16 × (31 + 255) bytes.
struct BlocksSpan {
  std::uint64_t bytes = 0;
  unsigned max_tf_width = 0;
};

template <RecordOption Option>
BlocksSpan sum_full_blocks(const std::uint8_t* entries, std::size_t count) {
  constexpr std::size_t kSize = skip_entry_size(Option);
  BlocksSpan span;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = entries + i * kSize;
    // Doc width 5 with term-frequency width 3, for example, adds 16 × 8 = 128 bytes.
    span.bytes += entry_block_bytes<Option>(entry);
    span.max_tf_width = std::max(span.max_tf_width, entry_tf_width<Option>(entry));
  }
  return span;
}

}  // namespace

IoResult<void> check_postings_blocks(const OwnedBytes& skip_data, RecordOption option, const OwnedBytes& data,
                                     std::uint32_t tail_docs, bool reads_tail_freqs) {
  const std::size_t count = skip_data.len() / skip_entry_size(option);
  BlocksSpan blocks;
  switch (option) {
    case RecordOption::Basic: blocks = sum_full_blocks<RecordOption::Basic>(skip_data.data(), count); break;
    case RecordOption::WithFreqs: blocks = sum_full_blocks<RecordOption::WithFreqs>(skip_data.data(), count); break;
    case RecordOption::WithFreqsAndPositions:
      blocks = sum_full_blocks<RecordOption::WithFreqsAndPositions>(skip_data.data(), count);
      break;
  }
  // Doc widths need no such test, since their five-bit mask already keeps them at 31 or below.
  if (blocks.max_tf_width > bitpack::kMaxWidth) {
    return io_failure(IoError::invalid_data("Term frequency width above 32 in a skip entry"));
  }
  if (blocks.bytes > data.len()) {
    return io_failure(IoError::invalid_data("Postings block runs past the end of the postings"));
  }
  const auto tail = data.as_slice();
  // The total is at most data.len() here, so the cast loses nothing and pos is a valid start even
  // when no tail bytes follow.
  std::size_t pos = static_cast<std::size_t>(blocks.bytes);
  if (auto gaps = check_tail_values(tail, pos, tail_docs); !gaps) return gaps;
  // A tail that ends right after its gaps is accepted as having no term frequencies; once one byte
  // follows, all tail_docs of them must be there.
  if (reads_tail_freqs && pos < tail.size()) return check_tail_values(tail, pos, tail_docs);
  return {};
}

}  // namespace orvalin
