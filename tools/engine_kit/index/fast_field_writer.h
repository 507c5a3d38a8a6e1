#pragma once
// The fast fields of one segment: one column per fast field that any doc gives a value, named
// after the field, written as the body of the ".fast" columnar file.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "engine/schema/schema.h"
#include "engine/tokenizer/tokenizer_manager.h"
#include "tools/engine_kit/index/document.h"

namespace orvalin::kit {

class FastFieldWriter {
 public:
  FastFieldWriter(const Schema& schema, const TokenizerManager& tokenizers);

  // Documents come in doc id order; values must already fit their fields.
  std::expected<void, std::string> add_document(const Document& document);
  std::expected<std::vector<std::uint8_t>, std::string> finish() const;

 private:
  // Numeric, boolean and date columns keep order-preserving u64 codes; text and bytes columns
  // keep the value bytes.
  struct FieldColumn {
    std::vector<std::vector<std::uint64_t>> codes;                 // per doc
    std::vector<std::vector<std::vector<std::uint8_t>>> byte_values;  // per doc
  };

  std::expected<void, std::string> add_value(Field field, const DocValue& value, FieldColumn& column);

  const Schema& schema_;
  const TokenizerManager& tokenizers_;
  std::map<Field, FieldColumn> columns_;  // fast fields only
  std::uint32_t doc_count_ = 0;
};

}  // namespace orvalin::kit
