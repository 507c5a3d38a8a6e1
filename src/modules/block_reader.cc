#include "src/modules/block_reader.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <limits>

#include "src/modules/section_codec.h"

namespace tolvaran {
namespace {

// Each thread remembers the last few blocks it used, so that the many row reads that fall in
// one block take the module's cache lock once rather than once per row. Blocks never change,
// so a remembered block is always right; only the shared cache's eviction order sees fewer uses.
struct RecentBlock {
  std::uint64_t module_serial = 0;  // 0: empty
  std::uint64_t key = 0;
  TableBlock block;
};
constexpr std::size_t kRecentBlocks = 16;
thread_local std::array<RecentBlock, kRecentBlocks> recent_blocks;
thread_local std::size_t next_recent_block = 0;

template <class Block>
std::shared_ptr<const Block> recall(const ModuleFile& module, std::uint64_t key) {
  for (const RecentBlock& recent : recent_blocks)
    if (recent.module_serial == module.serial && recent.key == key)
      if (const auto* block = std::get_if<std::shared_ptr<const Block>>(&recent.block)) return *block;
  return nullptr;
}

// The memo keeps small blocks only, so that it holds at most a few MiB per thread whatever
// blocks a module has.
constexpr std::size_t kRecentBlockBytes = std::size_t{256} << 10;

template <class Block>
void keep_recent(const ModuleFile& module, std::uint64_t key, const std::shared_ptr<const Block>& block) {
  if (block_memory(*block) > kRecentBlockBytes) return;
  RecentBlock& slot = recent_blocks[next_recent_block];
  next_recent_block = (next_recent_block + 1) % kRecentBlocks;
  slot = RecentBlock{module.serial, key, block};
}

template <class Block>
std::shared_ptr<const Block> cached(const ModuleFile& module, std::uint16_t section_id, std::uint32_t block_number) {
  const std::uint64_t key = BlockCache::key(section_id, block_number);
  if (auto block = recall<Block>(module, key)) return block;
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

template <class Block>
std::shared_ptr<const Block> remember(const ModuleFile& module, std::uint16_t section_id, std::uint32_t block_number,
                                      std::shared_ptr<const Block> block) {
  std::vector<TableBlock> dropped;  // freed after the lock is released
  {
    std::lock_guard lock(module.cache_lock());
    dropped = cache_block(module.block_cache(), section_id, block_number, block);
  }
  keep_recent(module, BlockCache::key(section_id, block_number), block);
  return block;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_block(const ModuleFile& module, const ModuleTable& table,
                                                      std::uint32_t block_number, const ZstdDecompressor::Watch& watch) {
  if (block_number >= table.block_count()) return std::nullopt;
  const auto start = checked_add(table.block_area_offset, table.block_offsets[block_number]);
  const auto end = checked_add(table.block_area_offset, table.block_offsets[block_number + 1]);
  const Bytes file = module.mapping->bytes();
  if (!start || !end || *end > file.size() || *end < *start || *end - *start < 4) return std::nullopt;

  std::vector<std::uint8_t> framed(file.begin() + *start, file.begin() + *end);
  apply_keystream(module.section_key, table.section_id, block_number, framed);
  return module.decompress_block(framed, table.section_id == qem::kStatementSection, watch);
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

std::shared_ptr<const StringBlock> StringRowSplitter::finish(std::vector<std::uint8_t> bytes) {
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
  return StringRowSplitter(expected_rows).finish(std::move(bytes));
}

void split_byte_planes(Bytes block, std::size_t position, std::size_t n, std::vector<std::uint32_t>& out) {
  out.resize(n);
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

  auto block = std::make_shared<FactBlock>();
  block->subjects.resize(n);
  std::size_t pos = 4;
  std::uint32_t subject = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    subject += read_leb128_u32(bytes, pos);  // modulo 2^32
    block->subjects[i] = subject;
  }
  if (!range_fits(pos, 12 * std::uint64_t{n}, size)) return nullptr;

  block->relations.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) block->relations[i] = static_cast<std::int16_t>(load_u16_le(bytes.data() + pos + 2 * i));
  pos += 2 * std::size_t{n};
  split_byte_planes(bytes, pos, n, block->objects);
  pos += 4 * std::size_t{n};
  block->confidences.assign(bytes.begin() + pos, bytes.begin() + pos + n);
  pos += n;
  split_byte_planes(bytes, pos, n, block->sources);
  pos += 4 * std::size_t{n};
  block->evidence.assign(bytes.begin() + pos, bytes.begin() + pos + n);
  return block;
}

std::size_t block_memory(const StringBlock& block) {
  return block.bytes.capacity() + block.row_offsets.capacity() * sizeof(std::uint32_t);
}

std::size_t block_memory(const FactBlock& block) {
  return block.subjects.capacity() * sizeof(std::uint32_t) + block.relations.capacity() * sizeof(std::int16_t) +
         block.objects.capacity() * sizeof(std::uint32_t) + block.confidences.capacity() +
         block.sources.capacity() * sizeof(std::uint32_t) + block.evidence.capacity();
}

std::size_t block_memory(const TableBlock& block) {
  return std::visit([](const auto& held) { return held ? block_memory(*held) : std::size_t{0}; }, block);
}

namespace {

void evict_oldest(BlockCache& cache, std::vector<TableBlock>& dropped) {
  const auto oldest = cache.entries.find(cache.order.front());  // the smallest stamp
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

  if (cache.entries.size() >= BlockCache::kCapacity) evict_oldest(cache, dropped);
  ++cache.use_counter;
  const std::uint64_t key = BlockCache::key(section_id, block_number);
  if (const auto found = cache.entries.find(key); found != cache.entries.end()) {
    cache.held_bytes -= found->second.bytes;
    dropped.push_back(std::exchange(found->second.block, std::move(block)));
    found->second.stamp = cache.use_counter;
    found->second.bytes = bytes;
    cache.order.splice(cache.order.end(), cache.order, found->second.position);
  } else {
    cache.order.push_back(key);
    cache.entries.emplace(key,
                          BlockCache::Entry{std::move(block), cache.use_counter, std::prev(cache.order.end()), bytes});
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
  auto bytes = decode_block(module, table, block_number, [&](Bytes so_far) { return splitter.take(so_far); });
  if (!bytes) return nullptr;
  auto block = splitter.finish(std::move(*bytes));
  if (!block) return nullptr;
  return remember(module, table.section_id, block_number, std::move(block));
}

std::shared_ptr<const FactBlock> load_fact_block(const ModuleFile& module, std::uint32_t block_number) {
  if (auto hit = cached<FactBlock>(module, qem::kFactSection, block_number)) return hit;
  const ModuleTable* table = module.table(qem::kFactTable);
  if (!table || block_number >= table->block_count()) return nullptr;
  const std::uint32_t expected_rows = table->first_row_ids[block_number + 1] - table->first_row_ids[block_number];
  // The row count leads the block, so a block of the wrong size is refused on its first bytes.
  auto bytes = decode_block(module, *table, block_number, [&](Bytes so_far) {
    return so_far.size() < 4 || load_u32_le(so_far.data()) == expected_rows;
  });
  if (!bytes) return nullptr;
  auto block = parse_fact_block(*bytes, expected_rows);
  if (!block) return nullptr;
  return remember(module, qem::kFactSection, block_number, std::move(block));
}

}  // namespace tolvaran
