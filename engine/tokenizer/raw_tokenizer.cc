/*
 * Fills the token when the stream is opened; the first advance merely reports it as ready, and
 * later ones return false.
 */
#include "engine/tokenizer/raw_tokenizer.h"

namespace orvalin {
namespace {

class RawTokenStream final : public TokenStream {
 public:
  explicit RawTokenStream(Token& token) : token_(token) {}
  bool advance() override {
    const bool had = has_token_;
    has_token_ = false;
    return had;
  }
  const Token& token() const override { return token_; }
  Token& token_mut() override { return token_; }

 private:
  Token& token_;
  bool has_token_ = true;
};

}  // namespace

std::unique_ptr<TokenStream> RawTokenizer::token_stream(std::string_view text) {
  token_.reset();
  token_.text.assign(text);
  token_.offset_to = text.size();
  // Set here because this stream's advance does not add 1 to the reset value.
  token_.position = 0;
  return std::make_unique<RawTokenStream>(token_);
}

}  // namespace orvalin
