#include "engine/sstable/dictionary.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/sstable/block_reader.h"
#include "engine/sstable/key_entry.h"
#include "engine/sstable/sstable_error.h"

namespace orvalin {
namespace {

constexpr std::uint32_t kSSTableVersion2 = 2;
constexpr std::uint32_t kSSTableVersion3 = 3;

IoResult<SSTableIndex> open_index(std::uint32_t version, OwnedBytes index_bytes, std::uint64_t index_offset) {
  if (version == kSSTableVersion2) {
    auto list = load_sstable_index_v2(std::move(index_bytes));
    if (!list) return sstable_corruption_failure();
    IoResult<SSTableIndex> index(std::in_place);
    index->value.emplace<SSTableIndex::V2>(std::move(*list));
    return index;
  }
  if (version == kSSTableVersion3) {
    if (index_bytes.len() < kFstLengthSize) return sstable_corruption_failure();
    auto [body, tail] = index_bytes.split(index_bytes.len() - kFstLengthSize);
    const std::uint64_t fst_length = tolvaran::load_u64_le(tail.data());
    if (fst_length == 0) return SSTableIndex{SSTableIndex::V3Empty{{0, index_offset, 0}}};
    auto v3 = load_sstable_index_v3(std::move(body), fst_length);
    if (!v3) return sstable_corruption_failure();
    return SSTableIndex{std::move(*v3)};
  }
  return io_failure(IoError::with_message(
      IoErrorKind::Other, fmt::format("Unsupported sstable version, expected one of [2, 3], found {}", version)));
}

SSTableTermOrd exact(std::uint64_t ordinal) { return {SSTableTermOrd::Kind::Exact, ordinal}; }
SSTableTermOrd next(std::uint64_t ordinal) { return {SSTableTermOrd::Kind::Next, ordinal}; }

// Scans key entries in order for `key`. `matched` counts the leading bytes of key that equal
// the current entry's key; every entry passed so far sorts below key, so an entry sharing more
// than `matched` bytes with its predecessor does too, and one sharing fewer sorts above it.
IoResult<SSTableTermOrd> scan_for_key(SSTableBlockReader& reader, tolvaran::Bytes key, std::uint64_t first_ordinal) {
  std::uint64_t passed = 0;
  for (;;) {
    const auto loaded = read_sstable_block(reader);
    if (!loaded) return io_failure(loaded.error());
    if (!*loaded) return next(first_ordinal + passed);
    // Each block starts from an empty previous key, so the matching starts afresh too.
    const tolvaran::Bytes payload = reader.payload();
    std::size_t pos = 0;
    std::size_t previous_length = 0;
    std::size_t matched = 0;
    while (pos < payload.size()) {
      const auto entry = read_key_entry(payload, pos, previous_length);
      if (!entry) return sstable_corruption_failure();
      previous_length = entry->key_length();
      if (entry->prefix_length < matched) return next(first_ordinal + passed);
      if (entry->prefix_length == matched) {
        const std::size_t compared = std::min(entry->suffix.size(), key.size() - matched);
        const auto [suffix_stop, key_stop] =
            std::mismatch(entry->suffix.begin(), entry->suffix.begin() + static_cast<std::ptrdiff_t>(compared),
                          key.begin() + static_cast<std::ptrdiff_t>(matched));
        const std::size_t equal = static_cast<std::size_t>(suffix_stop - entry->suffix.begin());
        if (equal < compared && *suffix_stop > *key_stop) return next(first_ordinal + passed);
        matched += equal;
        if (equal == compared && matched == key.size()) {
          return entry->key_length() == key.size() ? exact(first_ordinal + passed) : next(first_ordinal + passed);
        }
      }
      ++passed;
    }
  }
}

}  // namespace

IoResult<SSTableDictionary> open_sstable_dictionary(const FileSlice& region) {
  if (region.len() < kSSTableFooterSize) return sstable_corruption_failure();
  auto [body, footer_slice] = split_file_slice(region, region.len() - kSSTableFooterSize);
  const auto footer = footer_slice.read_bytes();
  if (!footer) return io_failure(footer.error());
  const std::uint64_t index_offset = tolvaran::load_u64_le(footer->data());
  const std::uint64_t num_terms = tolvaran::load_u64_le(footer->data() + 8);
  const std::uint32_t version = tolvaran::load_u32_le(footer->data() + 16);

  if (index_offset > body.len()) return sstable_corruption_failure();
  auto [block_area, index_region] = split_file_slice(std::move(body), static_cast<std::size_t>(index_offset));
  auto index_bytes = index_region.read_bytes();
  if (!index_bytes) return io_failure(index_bytes.error());
  auto index = open_index(version, std::move(*index_bytes), index_offset);
  if (!index) return io_failure(std::move(index.error()));
  return SSTableDictionary(std::move(*index), std::move(block_area), region.len(), num_terms);
}

IoResult<SSTableTermOrd> find_sstable_term_ord(const SSTableDictionary& dictionary, tolvaran::Bytes key) {
  const auto address = find_sstable_block_addr(dictionary.index(), key);
  if (!address) return io_failure(address.error());
  if (!*address) return next(std::numeric_limits<std::uint64_t>::max());
  const BlockAddress block = **address;
  if (block.start > block.end || block.end > dictionary.block_area().len()) return sstable_corruption_failure();
  auto bytes = dictionary.block_area().read_file_slice_range(static_cast<std::size_t>(block.start),
                                                             static_cast<std::size_t>(block.end));
  if (!bytes) return io_failure(std::move(bytes.error()));
  SSTableBlockReader reader(std::move(*bytes));
  return scan_for_key(reader, key, block.first_ordinal);
}

}  // namespace orvalin
