#pragma once
// The inverted index of one segment: every indexed field's terms with the docs that hold them,
// and the token counts behind the field norms, written as the ".term", ".idx", ".pos" and
// ".fieldnorm" composite bodies (footers are added by the caller).
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/schema/schema.h"
#include "engine/tokenizer/tokenizer_manager.h"
#include "tools/engine_kit/index/document.h"

namespace orvalin::kit {

struct InvertedIndexFiles {
  std::vector<std::uint8_t> terms;
  std::vector<std::uint8_t> postings;
  std::vector<std::uint8_t> positions;
  std::vector<std::uint8_t> fieldnorms;
};

class InvertedIndexWriter {
 public:
  InvertedIndexWriter(const Schema& schema, const TokenizerManager& tokenizers);

  // Documents come in doc id order; values must already fit their fields.
  std::expected<void, std::string> add_document(const Document& document);
  std::expected<InvertedIndexFiles, std::string> finish() const;

 private:
  struct Posting {
    std::uint32_t doc = 0;
    std::uint32_t term_freq = 0;
  };
  struct FieldInversion {
    std::map<std::vector<std::uint8_t>, std::vector<Posting>> terms;  // in unsigned byte order
    std::uint64_t total_tokens = 0;
    std::vector<std::uint64_t> doc_tokens;  // per doc, for field norms
  };

  void add_token(Field field, std::vector<std::uint8_t> key);
  std::expected<void, std::string> add_value(Field field, const DocValue& value);

  const Schema& schema_;
  const TokenizerManager& tokenizers_;
  std::map<Field, FieldInversion> fields_;  // indexed fields only
  // Each field's analyzer, taken from the registry on the field's first text.
  std::map<Field, std::unique_ptr<Tokenizer>> analyzers_;
  std::uint32_t doc_count_ = 0;
};

}  // namespace orvalin::kit
