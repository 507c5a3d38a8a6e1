#pragma once
// The whole text as one token, also when the text is empty.
#include "engine/tokenizer/token_owning_tokenizer.h"

namespace orvalin {

class RawTokenizer final : public TokenOwningTokenizer<RawTokenizer> {
 public:
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
};

}  // namespace orvalin
