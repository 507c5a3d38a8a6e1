#pragma once
// The token stream of tokenizers whose tokens are maximal runs of token characters.
#include <cstddef>
#include <string_view>

#include "base/text/unicode.h"
#include "engine/tokenizer/token.h"

namespace orvalin {

// `IsTokenChar` is a callable taking a code point; invalid UTF-8 decodes as U+FFFD.
template <class IsTokenChar>
class CharRunStream final : public TokenStream {
 public:
  CharRunStream(std::string_view text, Token& token) : text_(text), token_(token) {}

  bool advance() override {
    // The position moves on every call, also the one that finds no more tokens.
    token_.text.clear();
    token_.position += 1;
    std::size_t start = 0;
    bool found = false;
    while (cursor_ < text_.size()) {
      const std::size_t at = cursor_;
      const bool inside = step();
      if (inside) {
        start = at;
        found = true;
        break;
      }
    }
    if (!found) return false;
    std::size_t end = text_.size();
    while (cursor_ < text_.size()) {
      const std::size_t at = cursor_;
      if (!step()) {  // the separator is consumed with the token
        end = at;
        break;
      }
    }
    token_.offset_from = start;
    token_.offset_to = end;
    token_.text.assign(text_.substr(start, end - start));
    return true;
  }
  const Token& token() const override { return token_; }
  Token& token_mut() override { return token_; }

 private:
  // Moves the cursor past one character; true when it is a token character.
  bool step() {
    const auto byte = static_cast<unsigned char>(text_[cursor_]);
    if (byte < 0x80) {
      ++cursor_;
      return IsTokenChar{}(static_cast<char32_t>(byte));
    }
    const tolvaran::DecodedChar decoded = tolvaran::decode_utf8(text_, cursor_);
    cursor_ += decoded.length;
    return IsTokenChar{}(decoded.code_point);
  }

  std::string_view text_;
  std::size_t cursor_ = 0;
  Token& token_;
};

}  // namespace orvalin
