#pragma once
// Replaces each (lower-cased) token by its Snowball stem.
#include <cstdint>

#include "engine/tokenizer/token.h"

namespace orvalin {

// The stemming languages that the engine registers: English only.
enum class StemmerLanguage : std::uint8_t { English = 0 };

class StemmingFilter final : public Tokenizer {
 public:
  StemmingFilter(std::unique_ptr<Tokenizer> inner, StemmerLanguage language)
      : inner_(std::move(inner)), language_(language) {}
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
  std::unique_ptr<Tokenizer> box_clone() const override;

 private:
  std::unique_ptr<Tokenizer> inner_;
  StemmerLanguage language_;
};

}  // namespace orvalin
