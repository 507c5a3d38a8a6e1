/*
 * Supplies the character test for CharRunStream, which does the splitting, and resets the token
 * before each stream so that positions start again at 0.
 */
#include "engine/tokenizer/simple_tokenizer.h"

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "engine/tokenizer/char_run_stream.h"

namespace orvalin {
namespace {

struct IsSimpleTokenChar {
  bool operator()(char32_t c) const { return is_simple_token_char(c); }
};

}  // namespace

bool is_simple_token_char(char32_t c) {
  // ASCII is settled without the Unicode lookups, and the cast keeps the value below 0x80.
  if (c < 0x80) return tolvaran::is_ascii_letter_or_digit(static_cast<char>(c));
  return tolvaran::is_alphabetic(c) || tolvaran::is_numeric(c);
}

std::unique_ptr<TokenStream> SimpleTokenizer::token_stream(std::string_view text) {
  token_.reset();
  return std::make_unique<CharRunStream<IsSimpleTokenChar>>(text, token_);
}

}  // namespace orvalin
