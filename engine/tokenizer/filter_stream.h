#pragma once
// Base of the streams of token filters: they change or skip the tokens of the stream they wrap
// and hand on its token.
#include <memory>
#include <utility>

#include "engine/tokenizer/token.h"

namespace orvalin {

class FilterStream : public TokenStream {
 public:
  explicit FilterStream(std::unique_ptr<TokenStream> inner) : inner_(std::move(inner)) {}
  const Token& token() const final { return inner_->token(); }
  Token& token_mut() final { return inner_->token_mut(); }

 protected:
  std::unique_ptr<TokenStream> inner_;
};

}  // namespace orvalin
