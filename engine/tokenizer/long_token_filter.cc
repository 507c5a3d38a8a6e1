#include "engine/tokenizer/long_token_filter.h"

namespace orvalin {
namespace {

class LongTokenStream final : public TokenStream {
 public:
  LongTokenStream(std::unique_ptr<TokenStream> inner, std::uint64_t limit) : inner_(std::move(inner)), limit_(limit) {}
  bool advance() override {
    while (inner_->advance()) {
      if (inner_->token().text.size() < limit_) return true;
    }
    return false;
  }
  const Token& token() const override { return inner_->token(); }
  Token& token_mut() override { return inner_->token_mut(); }

 private:
  std::unique_ptr<TokenStream> inner_;
  std::uint64_t limit_;
};

}  // namespace

std::unique_ptr<TokenStream> LongTokenFilter::token_stream(std::string_view text) {
  return std::make_unique<LongTokenStream>(inner_->token_stream(text), limit_);
}

std::unique_ptr<Tokenizer> LongTokenFilter::box_clone() const {
  return std::make_unique<LongTokenFilter>(inner_->box_clone(), limit_);
}

}  // namespace orvalin
