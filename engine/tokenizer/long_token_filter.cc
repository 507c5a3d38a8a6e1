/*
 * Pulls from the wrapped stream until a token is short enough or the stream ends, so one advance
 * here may use up several inner ones.
 */
#include "engine/tokenizer/long_token_filter.h"

#include "engine/tokenizer/filter_stream.h"

namespace orvalin {
namespace {

class LongTokenStream final : public FilterStream {
 public:
  LongTokenStream(std::unique_ptr<TokenStream> inner, std::uint64_t limit)
      : FilterStream(std::move(inner)), limit_(limit) {}
  bool advance() override {
    while (inner_->advance()) {
      // Bytes count, not characters: twenty two-byte letters already reach a limit of 40 and are
      // dropped.
      if (inner_->token().text.size() < limit_) return true;
    }
    return false;
  }

 private:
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
