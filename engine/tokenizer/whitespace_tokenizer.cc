#include "engine/tokenizer/whitespace_tokenizer.h"

#include <cstdint>

#include "engine/tokenizer/char_run_stream.h"

namespace orvalin {
namespace {

// Bit c is set for the separators: tab (9), line feed (10), form feed (12), carriage return
// (13) and space (32). Vertical tab and every non-ASCII space belong to tokens.
constexpr std::uint64_t kSeparatorMask = 0x100003600;

struct IsWhitespaceTokenChar {
  bool operator()(char32_t c) const { return c > 32 || ((kSeparatorMask >> c) & 1) == 0; }
};

}  // namespace

std::unique_ptr<TokenStream> WhitespaceTokenizer::token_stream(std::string_view text) {
  token_.reset();
  return std::make_unique<CharRunStream<IsWhitespaceTokenChar>>(text, token_);
}

}  // namespace orvalin
