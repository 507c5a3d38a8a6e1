/*
 * Lays out the block bytes, then a skip index, either built from the layers or copied raw, then a
 * footer of fixed size. Values pass through unchecked.
 */
#include "tools/engine_kit/store/doc_store_writer.h"

#include "engine/storage/vint.h"

namespace orvalin::kit {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void write_skip_index(const DocStoreInput& input, std::vector<std::uint8_t>& out) {
  append_vint(out, input.layers.size());
  std::uint64_t end = 0;
  for (const auto& layer : input.layers) {
    end += layer.size();
    // Ends are running totals over the layer bytes: layers of 3 and 5 bytes give 3 and 8.
    append_vint(out, end);
  }
  for (const auto& layer : input.layers) out.insert(out.end(), layer.begin(), layer.end());
  out.insert(out.end(), input.after_layers.begin(), input.after_layers.end());
}

}  // namespace

std::vector<std::uint8_t> write_doc_store(const DocStoreInput& input) {
  std::vector<std::uint8_t> out = input.blocks;
  if (input.raw_skip_index) {
    out.insert(out.end(), input.raw_skip_index->begin(), input.raw_skip_index->end());
  } else {
    write_skip_index(input, out);
  }
  put_le(out, input.version, 4);
  put_le(out, input.data_len.value_or(input.blocks.size()), 8);
  out.push_back(input.decompressor_id);
  // Zero padding brings the footer to 4 + 8 + 1 + 15 = 28 bytes.
  out.insert(out.end(), 15, 0);
  return out;
}

}  // namespace orvalin::kit
