/*
 * Builds the index handle from a directory. The directory is wrapped first, the metadata is read
 * through the wrapper, and build_index gathers the results into one object. A failure in either
 * step returns before an index exists.
 */
#include "engine/index/index.h"

namespace orvalin {

Index build_index(ManagedDirectory directory, const IndexMeta& metas, std::shared_ptr<SegmentMetaInventory> inventory) {
  Index index;
  index.directory_ = std::make_shared<const ManagedDirectory>(std::move(directory));
  index.schema_ = metas.schema;
  index.settings_ = metas.index_settings;
  index.inventory_ = std::move(inventory);
  index.tokenizers_ = build_default_tokenizer_manager();
  index.fast_field_tokenizers_ = build_default_tokenizer_manager();
  return index;
}

EngineResult<Index> open_index(std::unique_ptr<Directory> directory) {
  auto managed = open_managed_directory(std::move(directory));
  if (!managed) return engine_failure(std::move(managed.error()));
  // Created before the metadata is read, because that read takes it; the same inventory then moves
  // into the index.
  auto inventory = SegmentMetaInventory::create();
  auto metas = read_index_meta(*managed, *inventory);
  if (!metas) return engine_failure(std::move(metas.error()));
  return build_index(std::move(*managed), *metas, std::move(inventory));
}

}  // namespace orvalin
