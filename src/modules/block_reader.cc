#include "src/modules/block_reader.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <limits>

#include "src/modules/section_codec.h"

namespace tolvaran {
namespace {

// Each thread remembers the blocks it used last, so that row reads that fall in a block it
// read before need not take the module's cache lock: under load, threads answering different
// questions would otherwise queue for that lock on nearly every read. Blocks never change, so a
// remembered block is always right; only the shared cache's eviction order sees fewer uses. A
// block has one place in the memo, chosen by its module and key, and takes it over.
struct RecentBlock {
  std::uint64_t module_serial = 0;  // 0: empty
  std::uint64_t key = 0;
  TableBlock block;
  std::size_t bytes = 0;  // block_memory of `block`
};
constexpr int kRecentPlaceBits = 12;
constexpr std::size_t kRecentBlocks = std::size_t{1} << kRecentPlaceBits;
// The memo holds at most this many bytes of blocks per thread, whatever blocks a module has.
constexpr std::size_t kRecentBytesBudget = std::size_t{8} << 20;

class RecentBlocks {
 public:
  RecentBlock& place_of(std::uint64_t module_serial, std::uint64_t key) {
    // Keys of one table differ in their low bits; the multiplier spreads them over the places.
    const std::uint64_t mixed = (key ^ (module_serial << 40)) * 0x9E3779B97F4A7C15ull;
    return places_[mixed >> (64 - kRecentPlaceBits)];
  }

  // Puts `block` in its place unless that would take the memo over its budget.
  void keep(std::uint64_t module_serial, std::uint64_t key, TableBlock block, std::size_t bytes) {
    RecentBlock& place = place_of(module_serial, key);
    if (bytes_ - place.bytes + bytes > kRecentBytesBudget) return;  // the place keeps what it has
    bytes_ = bytes_ - place.bytes + bytes;
    place = RecentBlock{module_serial, key, std::move(block), bytes};
  }

  // Empties the places of modules that are gone, once after each closing this thread sees.
  void drop_closed_modules() {
    if (!closings_.changed()) return;
    for (RecentBlock& place : places_) {
      if (place.module_serial == 0 || closings_.is_open(place.module_serial)) continue;
      bytes_ -= place.bytes;
      place = RecentBlock{};
    }
  }

 private:
  std::array<RecentBlock, kRecentBlocks> places_;
  std::size_t bytes_ = 0;
  ModuleClosings closings_;
};

// Made on the thread's first block read: the many threads that never read one (updates,
// downloads, the network) carry none of it.
thread_local std::unique_ptr<RecentBlocks> thread_recent_blocks;

RecentBlocks& recent_blocks() {
  if (!thread_recent_blocks) thread_recent_blocks = std::make_unique<RecentBlocks>();
  thread_recent_blocks->drop_closed_modules();
  return *thread_recent_blocks;
}

template <class Block>
std::shared_ptr<const Block> recall(const ModuleFile& module, std::uint64_t key) {
  const RecentBlock& recent = recent_blocks().place_of(module.serial, key);
  if (recent.module_serial == module.serial && recent.key == key)
    if (const auto* block = std::get_if<std::shared_ptr<const Block>>(&recent.block)) return *block;
  return nullptr;
}

template <class Block>
void keep_recent(const ModuleFile& module, std::uint64_t key, const std::shared_ptr<const Block>& block) {
  recent_blocks().keep(module.serial, key, block, block_memory(*block));
}

template <class Block>
std::shared_ptr<const Block> cached(const ModuleFile& module, std::uint16_t section_id, std::uint32_t block_number) {
  const std::uint64_t key = BlockCache::key(section_id, block_number);
  if (auto block = recall<Block>(module, key)) return block;
  if (!module.block_cache().may_hold(key)) return nullptr;
  std::shared_ptr<const Block> found;
  {
    std::lock_guard lock(module.cache_lock());
    BlockCache::Entry* entry = module.block_cache().touch(key);
    if (!entry) return nullptr;
    // A block of the other kind counts as absent and is replaced on insertion.
    if (const auto* block = std::get_if<std::shared_ptr<const Block>>(&entry->block)) found = *block;
  }
  if (found) keep_recent(module, key, found);
  return found;
}

// Blocks are decoded outside the cache lock, so two threads may decode the same block; the
// one inserted first stays and serves both.
template <class Block>
std::shared_ptr<const Block> remember(const ModuleFile& module, std::uint16_t section_id, std::uint32_t block_number,
                                      std::shared_ptr<const Block> block) {
  const std::uint64_t key = BlockCache::key(section_id, block_number);
  std::vector<TableBlock> dropped;  // freed after the lock is released
  {
    std::lock_guard lock(module.cache_lock());
    const BlockCache::Entry* entry = module.block_cache().touch(key);
    const auto* first = entry ? std::get_if<std::shared_ptr<const Block>>(&entry->block) : nullptr;
    if (first && *first) {
      block = *first;
    } else {
      dropped = cache_block(module.block_cache(), section_id, block_number, block);
    }
  }
  keep_recent(module, key, block);
  return block;
}

// Per-thread buffers that decoding reuses: the deciphered frame of a block, and the decoded
// bytes of a fact block until they are split into columns. One that grew for an unusually
// large block is let go afterwards.
constexpr std::size_t kKeptScratchBytes = std::size_t{1} << 20;
thread_local DecodedBytes framed_scratch;
thread_local DecodedBytes fact_scratch;

void trim_scratch(DecodedBytes& scratch) {
  if (scratch.capacity() > kKeptScratchBytes) DecodedBytes().swap(scratch);
}

}  // namespace

bool decode_block(const ModuleFile& module, const ModuleTable& table, std::uint32_t block_number, DecodedBytes& out,
                  const ZstdDecompressor::Watch& watch) {
  if (block_number >= table.block_count()) return false;
  const auto start = checked_add(table.block_area_offset, table.block_offsets[block_number]);
  const auto end = checked_add(table.block_area_offset, table.block_offsets[block_number + 1]);
  const Bytes file = module.mapping->bytes();
  if (!start || !end || *end > file.size() || *end < *start || *end - *start < 4) return false;

  DecodedBytes& framed = framed_scratch;
  framed.assign(file.begin() + *start, file.begin() + *end);
  apply_keystream(module.section_key, table.section_id, block_number, framed);
  const bool decoded =
      module.decompress_block_into(framed, table.section_id == qem::kStatementSection, out, watch);
  trim_scratch(framed);
  return decoded;
}

bool StringRowSplitter::split(Bytes bytes, bool complete) {
  // Every row takes at least one byte, which bounds the first guess.
  if (row_offsets_.capacity() == 0) row_offsets_.reserve(std::min<std::size_t>(expected_rows_, bytes.size()) + 1);
  while (position_ < bytes.size()) {
    std::size_t start = position_;
    // Most rows are shorter than 128 bytes, so their length is a single byte.
    const std::uint32_t length = bytes[start] < 0x80 ? bytes[start++] : read_leb128_u32(bytes, start);
    const bool fits = range_fits(start, length, bytes.size());
    if (!complete) {
      const bool prefix_cut = start == bytes.size() && (bytes[start - 1] & 0x80) != 0;
      if (prefix_cut || !fits) return true;  // the rest of the row is still to come
    }
    if (!fits || row_offsets_.size() == expected_rows_) return false;
    row_offsets_.push_back(static_cast<std::uint32_t>(position_));
    position_ = start + length;
  }
  return true;
}

std::shared_ptr<const StringBlock> StringRowSplitter::finish(DecodedBytes bytes) {
  // Offsets are 32-bit: a block never declares more than 0x10000000 bytes.
  if (bytes.size() > qem::kMaxDeclaredSize) return nullptr;
  if (!split(bytes, true) || row_offsets_.size() != expected_rows_) return nullptr;
  auto block = std::make_shared<StringBlock>();
  row_offsets_.push_back(static_cast<std::uint32_t>(bytes.size()));
  block->row_offsets = std::move(row_offsets_);
  block->bytes = std::move(bytes);
  return block;
}

std::shared_ptr<const StringBlock> parse_string_block(std::vector<std::uint8_t> bytes, std::uint32_t expected_rows) {
  return StringRowSplitter(expected_rows).finish(DecodedBytes(bytes.begin(), bytes.end()));
}

void split_byte_planes(Bytes block, std::size_t position, std::size_t n, std::span<std::uint32_t> out) {
  const std::uint8_t* p0 = block.data() + position;
  const std::uint8_t* p1 = p0 + n;
  const std::uint8_t* p2 = p1 + n;
  const std::uint8_t* p3 = p2 + n;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::uint32_t{p0[i]} | std::uint32_t{p1[i]} << 8 | std::uint32_t{p2[i]} << 16 | std::uint32_t{p3[i]} << 24;
}

std::shared_ptr<const FactBlock> parse_fact_block(Bytes bytes, std::uint32_t expected_rows) {
  const std::size_t size = bytes.size();
  if (size < 4) return nullptr;
  const std::uint32_t n = load_u32_le(bytes.data());
  if (n != expected_rows || size / qem::kMinFactRowBytes < n) return nullptr;

  auto block = std::make_shared<FactBlock>(n);
  const std::span<std::uint32_t> subjects = block->subjects();
  std::size_t pos = 4;
  std::uint32_t subject = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    subject += read_leb128_u32(bytes, pos);  // modulo 2^32
    subjects[i] = subject;
  }
  if (!range_fits(pos, 12 * std::uint64_t{n}, size)) return nullptr;

  const std::span<std::int16_t> relations = block->relations();
  for (std::uint32_t i = 0; i < n; ++i) relations[i] = static_cast<std::int16_t>(load_u16_le(bytes.data() + pos + 2 * i));
  pos += 2 * std::size_t{n};
  split_byte_planes(bytes, pos, n, block->objects());
  pos += 4 * std::size_t{n};
  std::copy_n(bytes.begin() + pos, n, block->confidences().begin());
  pos += n;
  split_byte_planes(bytes, pos, n, block->sources());
  pos += 4 * std::size_t{n};
  std::copy_n(bytes.begin() + pos, n, block->evidence().begin());
  return block;
}

std::size_t block_memory(const StringBlock& block) {
  return block.bytes.capacity() + block.row_offsets.capacity() * sizeof(std::uint32_t);
}

std::size_t block_memory(const FactBlock& block) { return block.heap_bytes(); }

std::size_t block_memory(const TableBlock& block) {
  return std::visit([](const auto& held) { return held ? block_memory(*held) : std::size_t{0}; }, block);
}

namespace {

void evict_oldest(BlockCache& cache, std::vector<TableBlock>& dropped) {
  const auto oldest = cache.entries.find(cache.order.front());  // the smallest stamp
  cache.count_out(oldest->first);
  cache.held_bytes -= oldest->second.bytes;
  dropped.push_back(std::move(oldest->second.block));
  cache.entries.erase(oldest);
  cache.order.pop_front();
}

}  // namespace

std::vector<TableBlock> cache_block(BlockCache& cache, std::uint16_t section_id, std::uint32_t block_number,
                                    TableBlock block) {
  std::vector<TableBlock> dropped;
  const std::size_t bytes = block_memory(block);
  if (bytes > BlockCache::kByteBudget) return dropped;  // used by its reader, never kept

  const std::uint64_t key = BlockCache::key(section_id, block_number);
  const auto found = cache.entries.find(key);
  if (cache.entries.size() >= BlockCache::kCapacity && found == cache.entries.end()) {
    // The oldest entry's map and list nodes are reused for the new key, so that nothing is
    // allocated or freed while the cache lock is held.
    const auto oldest = cache.entries.find(cache.order.front());
    cache.count_out(oldest->first);
    cache.count_in(key);
    cache.held_bytes -= oldest->second.bytes;
    dropped.push_back(std::move(oldest->second.block));
    auto node = cache.entries.extract(oldest);
    cache.order.front() = key;
    cache.order.splice(cache.order.end(), cache.order, cache.order.begin());
    node.key() = key;
    node.mapped() = BlockCache::Entry{std::move(block), ++cache.use_counter, std::prev(cache.order.end()), bytes};
    cache.entries.insert(std::move(node));
  } else {
    if (cache.entries.size() >= BlockCache::kCapacity) evict_oldest(cache, dropped);
    ++cache.use_counter;
    // The eviction may have taken the very entry found.
    if (const auto kept = cache.entries.find(key); kept != cache.entries.end()) {
      cache.held_bytes -= kept->second.bytes;
      dropped.push_back(std::exchange(kept->second.block, std::move(block)));
      kept->second.stamp = cache.use_counter;
      kept->second.bytes = bytes;
      cache.order.splice(cache.order.end(), cache.order, kept->second.position);
    } else {
      cache.order.push_back(key);
      cache.entries.emplace(key,
                            BlockCache::Entry{std::move(block), cache.use_counter, std::prev(cache.order.end()), bytes});
      cache.count_in(key);
    }
  }
  cache.held_bytes += bytes;
  // The new block is the newest, so older ones go first; it fits the budget on its own.
  while (cache.held_bytes > BlockCache::kByteBudget) evict_oldest(cache, dropped);
  return dropped;
}

std::shared_ptr<const StringBlock> load_string_block(const ModuleFile& module, const ModuleTable& table,
                                                     std::uint32_t block_number) {
  if (auto hit = cached<StringBlock>(module, table.section_id, block_number)) return hit;
  if (block_number >= table.block_count()) return nullptr;
  StringRowSplitter splitter(table.first_row_ids[block_number + 1] - table.first_row_ids[block_number]);
  DecodedBytes bytes;  // becomes the block's own
  if (!decode_block(module, table, block_number, bytes, [&](Bytes so_far) { return splitter.take(so_far); }))
    return nullptr;
  auto block = splitter.finish(std::move(bytes));
  if (!block) return nullptr;
  return remember(module, table.section_id, block_number, std::move(block));
}

std::shared_ptr<const FactBlock> load_fact_block(const ModuleFile& module, std::uint32_t block_number) {
  if (auto hit = cached<FactBlock>(module, qem::kFactSection, block_number)) return hit;
  const ModuleTable* table = module.table(qem::kFactTable);
  if (!table || block_number >= table->block_count()) return nullptr;
  const std::uint32_t expected_rows = table->first_row_ids[block_number + 1] - table->first_row_ids[block_number];
  // The row count leads the block, so a block of the wrong size is refused on its first bytes.
  DecodedBytes& bytes = fact_scratch;
  const bool decoded = decode_block(module, *table, block_number, bytes, [&](Bytes so_far) {
    return so_far.size() < 4 || load_u32_le(so_far.data()) == expected_rows;
  });
  auto block = decoded ? parse_fact_block(bytes, expected_rows) : nullptr;
  trim_scratch(bytes);
  if (!block) return nullptr;
  return remember(module, qem::kFactSection, block_number, std::move(block));
}

}  // namespace tolvaran
