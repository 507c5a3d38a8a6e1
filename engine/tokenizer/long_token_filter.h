#pragma once
// Drops tokens of `limit` bytes or more; their positions stay used, leaving a gap.
#include <cstdint>

#include "engine/tokenizer/token.h"

namespace orvalin {

class LongTokenFilter final : public Tokenizer {
 public:
  LongTokenFilter(std::unique_ptr<Tokenizer> inner, std::uint64_t limit) : inner_(std::move(inner)), limit_(limit) {}
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
  std::unique_ptr<Tokenizer> box_clone() const override;

 private:
  std::unique_ptr<Tokenizer> inner_;
  std::uint64_t limit_;
};

}  // namespace orvalin
