#include "engine/sstable/dictionary.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/sstable/block_reader.h"
#include "engine/sstable/entry_pass.h"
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

// A plain entry header and its suffix span at most 16 bytes: an entry that starts 16 bytes or
// more before the payload's end needs no check of its suffix against the bytes left.
constexpr std::size_t kMaxPlainEntry = 1 + 15;
constexpr std::size_t kSkipGroup = 4;

// Passes the entries from `pos` on that share more than `matched` bytes with the entry before
// them (so sort below the key, like that one) and whose plain header and suffix lie wholly in
// the payload; stops at the first other entry, which the caller reads with every check. The
// header of each entry is found from the one before, so the loop is bound by that chain of
// loads: the header of entry k of a group is read at r + k, where r adds up the suffix lengths
// only, which keeps one addition off the chain. Once a first group has passed, a long run is
// likely, and the rest of it up to the payload's last bytes goes to `pass_run`.
inline void skip_entries_below(const std::uint8_t* data, std::size_t size, std::size_t& pos,
                               std::size_t& previous_length, std::size_t matched, std::uint64_t& passed,
                               EntryPass pass_run) {
  const std::uint8_t* last = nullptr;  // the header of the last entry passed
  // One entry at r + k; false (with pos set to it) when it is not passed.
  const auto pass = [&](const std::uint8_t*& r, std::size_t k) {
    const std::uint32_t header = r[k];
    const std::size_t prefix = header & 0x0F;
    // matched <= previous_length always: matched counts bytes of the previous key.
    if (header == kKeyEntryEscape || prefix - matched - 1 >= previous_length - matched) {
      pos = static_cast<std::size_t>(r - data) + k;
      return false;
    }
    const std::size_t suffix = header >> 4;
    previous_length = prefix + suffix;
    last = r + k;
    r += suffix;
    return true;
  };
  const std::uint8_t* r = data + pos;
  bool run_passed = false;
  while (pos + kSkipGroup * kMaxPlainEntry <= size) {
    const std::uint64_t before = passed;
    if (!pass(r, 0)) return;
    if (!pass(r, 1)) return void(passed = before + 1);
    if (!pass(r, 2)) return void(passed = before + 2);
    if (!pass(r, 3)) return void(passed = before + 3);
    r += kSkipGroup;
    pos = static_cast<std::size_t>(r - data);
    passed = before + kSkipGroup;
    const std::size_t last_at = static_cast<std::size_t>(last - data);
    if (!run_passed && size >= kEntryPassSlack && last_at < size - kEntryPassSlack) {
      run_passed = true;
      const std::size_t at = pass_run(data, size - kEntryPassSlack, last_at, matched, passed);
      const std::uint8_t header = data[at];
      previous_length = (header & 0x0F) + (header >> 4);
      pos = at + 1 + (header >> 4);
      r = data + pos;
    }
  }
  while (pos + kMaxPlainEntry <= size) {
    if (!pass(r, 0)) return;
    r += 1;
    pos = static_cast<std::size_t>(r - data);
    passed += 1;
  }
}

// Asks for the payload's cache lines all at once: a block is seldom in the nearer caches when
// it is looked up, and a scan that fetched line after line would wait for each in turn. Only a
// hint; the scan stops where the key is, so at most the first kPrefetchedBytes are asked for.
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kPrefetchedBytes = 8192;
inline void prefetch_payload(tolvaran::Bytes payload) {
  const std::size_t length = std::min(payload.size(), kPrefetchedBytes);
  for (std::size_t at = 0; at < length; at += kCacheLine) __builtin_prefetch(payload.data() + at);
}

// Scans key entries in order for `key`. `matched` counts the leading bytes of key that equal
// the current entry's key; every entry passed so far sorts below key, so an entry sharing more
// than `matched` bytes with its predecessor does too, and one sharing fewer sorts above it.
IoResult<SSTableTermOrd> scan_for_key(SSTableBlockReader& reader, tolvaran::Bytes key, std::uint64_t first_ordinal) {
  std::uint64_t passed = 0;
  const EntryPass pass_run = chosen_entry_pass();
  for (;;) {
    const auto loaded = read_sstable_block(reader);
    if (!loaded) return io_failure(loaded.error());
    if (!*loaded) return next(first_ordinal + passed);
    // Each block starts from an empty previous key, so the matching starts afresh too.
    const tolvaran::Bytes payload = reader.payload();
    prefetch_payload(payload);
    std::size_t pos = 0;
    std::size_t previous_length = 0;
    std::size_t matched = 0;
    while (pos < payload.size()) {
      skip_entries_below(payload.data(), payload.size(), pos, previous_length, matched, passed, pass_run);
      if (pos >= payload.size()) break;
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
