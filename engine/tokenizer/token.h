#pragma once
// One token of an analysed text, and the interfaces of analyzers and their token streams.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace orvalin {

struct Token {
  std::string text;                // after every filter of the analyzer
  std::uint64_t offset_from = 0;   // byte offset of the first character in the analysed text
  std::uint64_t offset_to = 0;     // byte offset just past the last character
  // Ordinal among the tokenizer's tokens. The reset value is the largest number, so that the
  // first advance, which adds 1 with wrap-around, gives 0.
  std::uint64_t position = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t position_length = 1;

  // Empties the text (its capacity is kept) and restores the reset values.
  void reset() {
    text.clear();
    offset_from = 0;
    offset_to = 0;
    position = std::numeric_limits<std::uint64_t>::max();
    position_length = 1;
  }
};

// A walk over the tokens of one text. Every stream writes into its analyzer's one token, so the
// token seen after an advance is valid until the next advance.
class TokenStream {
 public:
  virtual ~TokenStream() = default;
  virtual bool advance() = 0;
  virtual const Token& token() const = 0;
  virtual Token& token_mut() = 0;

  // The next token, or null at the end.
  const Token* next() { return advance() ? &token() : nullptr; }
  // Hands every remaining token to `sink`, in order.
  void process(const std::function<void(const Token&)>& sink) {
    while (advance()) sink(token());
  }
};

// An analyzer: a tokenizer with its chain of filters. It owns the token and the spare buffers
// that its streams use, so one analyzer serves one stream at a time, and a stream must not
// outlive it; opening a stream resets the token.
class Tokenizer {
 public:
  virtual ~Tokenizer() = default;
  virtual std::unique_ptr<TokenStream> token_stream(std::string_view text) = 0;
  // A deep copy with its own token and buffers, holding the same contents and settings.
  virtual std::unique_ptr<Tokenizer> box_clone() const = 0;
};

}  // namespace orvalin
