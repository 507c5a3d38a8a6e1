#pragma once
// Splits text into maximal runs of letters and digits (Unicode Alphabetic and number categories).
#include "engine/tokenizer/token_owning_tokenizer.h"

namespace orvalin {

// True for ASCII letters and digits, Alphabetic characters and the categories Nd, Nl and No.
bool is_simple_token_char(char32_t c);

class SimpleTokenizer final : public TokenOwningTokenizer<SimpleTokenizer> {
 public:
  std::unique_ptr<TokenStream> token_stream(std::string_view text) override;
};

}  // namespace orvalin
