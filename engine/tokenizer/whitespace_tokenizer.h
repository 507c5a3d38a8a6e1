#pragma once
// Splits text at ASCII space, tab, line feed, form feed and carriage return only.
#include "engine/tokenizer/token_owning_tokenizer.h"

namespace orvalin {

class WhitespaceTokenizer final : public TokenOwningTokenizer<WhitespaceTokenizer> {
 public:
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
};

}  // namespace orvalin
