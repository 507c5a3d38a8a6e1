#pragma once
// Test kit: writes a document store from opaque block bytes and skip index layers. The values
// are written as given, so that tests can store versions and ids the reader refuses.
#include <cstdint>
#include <optional>
#include <vector>

namespace orvalin::kit {

struct DocStoreInput {
  std::uint32_t version = 2;
  std::uint8_t decompressor_id = 1;
  std::vector<std::uint8_t> blocks;
  std::vector<std::vector<std::uint8_t>> layers;
  std::vector<std::uint8_t> after_layers;  // bytes after the last layer end
  std::optional<std::uint64_t> data_len;   // the footer's D; the length of `blocks` when unset
  // Written in place of the count, ends and layers, for skip indexes no writer would make.
  std::optional<std::vector<std::uint8_t>> raw_skip_index;
};

std::vector<std::uint8_t> write_doc_store(const DocStoreInput& input);

}  // namespace orvalin::kit
