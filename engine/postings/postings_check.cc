#include "engine/postings/postings_check.h"

#include <limits>
#include <span>

#include "engine/bitpack/block_layout.h"
#include "engine/postings/skip_entry.h"
#include "engine/storage/vint.h"

namespace orvalin {
namespace {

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

}  // namespace

IoResult<void> check_postings_blocks(const OwnedBytes& skip_data, RecordOption option, const OwnedBytes& data,
                                     std::uint32_t tail_docs, bool reads_tail_freqs) {
  const std::size_t entry_size = skip_entry_size(option);
  std::size_t blocks_end = 0;
  for (std::size_t at = 0; at + entry_size <= skip_data.len(); at += entry_size) {
    std::uint32_t last_doc = 0;
    const FullBlock block = decode_skip_entry(skip_data.data() + at, option, last_doc);
    if (block.tf_width > bitpack::kMaxWidth) {
      return io_failure(IoError::invalid_data("Term frequency width above 32 in a skip entry"));
    }
    const std::size_t size = full_block_bytes(block);
    if (size > data.len() - blocks_end) {
      return io_failure(IoError::invalid_data("Postings block runs past the end of the postings"));
    }
    blocks_end += size;
  }
  const auto tail = data.as_slice();
  std::size_t pos = blocks_end;
  if (auto gaps = check_tail_values(tail, pos, tail_docs); !gaps) return gaps;
  if (reads_tail_freqs && pos < tail.size()) return check_tail_values(tail, pos, tail_docs);
  return {};
}

}  // namespace orvalin
