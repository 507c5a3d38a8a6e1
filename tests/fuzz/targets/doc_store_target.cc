// A segment's document store: its footer and skip index.
#include "engine/store/doc_store_reader.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {

void fuzz_doc_store(std::span<const std::uint8_t> data) {
  const auto store = orvalin::open_doc_store(
      orvalin::FileSlice(orvalin::OwnedBytes::from_vector({data.begin(), data.end()})), orvalin::kDocStoreCacheBlocks);
  // Refusing damaged bytes is a proper answer; only a store that opens is held to the length
  // promise below.
  if (!store) return;
  fuzz_expect(store->data.len() == store->data_len, "the store's data slice has its declared length");
  // Takes each layer's slice without walking the entries in it.
  for (const auto& layer : store->skip_index->layers) (void)layer.as_slice();
}

}  // namespace tolvaran::fuzz
