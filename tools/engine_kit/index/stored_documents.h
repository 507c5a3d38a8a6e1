#pragma once
// The document store of one segment: each doc's stored values serialised, the docs packed into
// uncompressed blocks, and a skip index of one layer with a checkpoint per block.
//
//   doc:        VInt value count, then per value: u32 field, one type letter, the value
//               (text and bytes: VInt length and bytes; u64, i64, f64, date: 8 bytes; bool: 1)
//   block:      per doc: VInt length and the doc
//   checkpoint: VInt first doc, VInt doc after the last, VInt block start, VInt block end
#include <cstdint>
#include <vector>

#include "engine/schema/schema.h"
#include "tools/engine_kit/index/document.h"

namespace orvalin::kit {

class StoredDocumentsWriter {
 public:
  StoredDocumentsWriter(const Schema& schema, std::uint64_t block_size);

  void add_document(const Document& document);
  // The ".store" body: blocks, skip index and the store's own footer.
  std::vector<std::uint8_t> finish();

 private:
  void close_block();

  const Schema& schema_;
  std::uint64_t block_size_;
  std::vector<std::uint8_t> blocks_;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> checkpoints_;
  std::uint32_t block_first_doc_ = 0;
  std::uint32_t doc_count_ = 0;
};

}  // namespace orvalin::kit
