#pragma once
// The whole text as one token, also when the text is empty.
#include "engine/tokenizer/token.h"

namespace orvalin {

class RawTokenizer final : public Tokenizer {
 public:
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
  std::unique_ptr<Tokenizer> box_clone() const override;

 private:
  Token token_;
};

}  // namespace orvalin
