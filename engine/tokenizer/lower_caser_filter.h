#pragma once
// Lower-cases tokens: ASCII-only tokens in place, others by the full Unicode lower-case mapping
// of each character, without language or context rules.
#include <string>

#include "engine/tokenizer/token.h"

namespace orvalin {

class LowerCaserFilter final : public Tokenizer {
 public:
  explicit LowerCaserFilter(std::unique_ptr<Tokenizer> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
  std::unique_ptr<Tokenizer> box_clone() const override;

 private:
  std::unique_ptr<Tokenizer> inner_;
  // Non-ASCII tokens are lowered into this buffer, which then changes places with the
  // token's text, so neither side is copied back and both keep their capacity.
  std::string spare_;
};

}  // namespace orvalin
