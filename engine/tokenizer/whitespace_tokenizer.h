#pragma once
// Splits text at ASCII space, tab, line feed, form feed and carriage return only.
#include "engine/tokenizer/token.h"

namespace orvalin {

class WhitespaceTokenizer final : public Tokenizer {
 public:
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
  std::unique_ptr<Tokenizer> box_clone() const override;

 private:
  Token token_;
};

}  // namespace orvalin
