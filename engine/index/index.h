#pragma once
// Index: the handle on one opened index: its managed directory, the schema and settings read
// from "meta.json", the analyzer registries and the inventory of its segment records. Every
// member is shared, so copies are cheap and refer to the same index. Searches visit the
// segments one after another on the calling thread.
#include <memory>

#include "engine/schema/index_meta.h"
#include "engine/schema/schema.h"
#include "engine/schema/segment_meta.h"
#include "engine/storage/directory.h"
#include "engine/storage/managed_directory.h"
#include "engine/tokenizer/tokenizer_manager.h"

namespace orvalin {

class Index {
 public:
  const ManagedDirectory& directory() const { return *directory_; }
  const SchemaHandle& schema() const { return schema_; }
  const IndexSettings& settings() const { return settings_; }
  const TokenizerManager& tokenizers() const { return tokenizers_; }
  const TokenizerManager& fast_field_tokenizers() const { return fast_field_tokenizers_; }
  const std::shared_ptr<SegmentMetaInventory>& inventory() const { return inventory_; }

 private:
  friend Index build_index(ManagedDirectory directory, const IndexMeta& metas,
                           std::shared_ptr<SegmentMetaInventory> inventory);
  Index() = default;

  std::shared_ptr<const ManagedDirectory> directory_;
  SchemaHandle schema_;
  TokenizerManager tokenizers_;
  TokenizerManager fast_field_tokenizers_;
  std::shared_ptr<SegmentMetaInventory> inventory_;
  IndexSettings settings_;
};

// Takes the schema and settings of `metas` (what read_index_meta gave with `inventory`) and
// two fresh default analyzer registries: the text fields' and the fast fields'.
Index build_index(ManagedDirectory directory, const IndexMeta& metas, std::shared_ptr<SegmentMetaInventory> inventory);

// Wraps the directory in a managed directory, reads "meta.json" and builds the index. The
// errors are those of the managed directory and of read_index_meta, unchanged.
EngineResult<Index> open_index(std::unique_ptr<Directory> directory);

}  // namespace orvalin
