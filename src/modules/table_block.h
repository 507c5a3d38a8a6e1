#pragma once
// Decoded table blocks and the per-module cache that holds them.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tolvaran {

struct StringBlock {
  std::vector<std::uint8_t> bytes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;  // [start, end) of each row in bytes
};

struct FactBlock {
  std::vector<std::uint32_t> subjects;
  std::vector<std::int16_t> relations;
  std::vector<std::uint32_t> objects;
  std::vector<std::uint8_t> confidences;
  std::vector<std::uint32_t> sources;
  std::vector<std::uint8_t> evidence;

  std::size_t row_count() const { return subjects.size(); }
};

using TableBlock = std::variant<std::shared_ptr<const StringBlock>, std::shared_ptr<const FactBlock>>;

// At most kCapacity decoded blocks of one module, keyed by (section id, block number); the
// least recently used one leaves first. Callers hold the module's cache lock.
struct BlockCache {
  static constexpr std::size_t kCapacity = 256;

  struct Entry {
    TableBlock block;
    std::uint64_t stamp;
  };
  static std::uint64_t key(std::uint16_t section_id, std::uint32_t block_number) {
    return (std::uint64_t{section_id} << 32) | block_number;
  }

  std::unordered_map<std::uint64_t, Entry> entries;
  std::uint64_t use_counter = 0;
};

}  // namespace tolvaran
