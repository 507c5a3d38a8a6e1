/*
 * Cuts text into lower-case words and looks words up in the stopword table. tokenize lower-cases
 * the whole text, then calls next_word until it returns none, with the cursor keeping the place
 * between calls. The cursor borrows its text, so the lowered string has to outlive it.
 */
#include "src/modules/tokenizer.h"

#include <algorithm>
#include <utility>

#include "base/text/unicode.h"

namespace tolvaran {
namespace {

// Below U+00AA only ASCII letters and digits are word characters (the first non-ASCII
// Alphabetic is U+00AA, the first non-ASCII numeric U+00B2), so the property lookups are
// skipped for them.
constexpr char32_t kFirstNonAsciiWordCharacter = 0xAA;

constexpr std::size_t kLongestStopword = [] {
  std::size_t longest = 0;
  for (std::string_view word : kStopwords) longest = std::max(longest, word.size());
  return longest;
}();

bool is_ascii_word_byte(unsigned char b) {
  // Setting bit 0x20 folds upper case onto lower: 'Q' (0x51) becomes 'q' (0x71), while '@' becomes
  // 0x60, just below 'a'.
  return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

}  // namespace

bool is_word_character(char32_t c) {
  if (c < kFirstNonAsciiWordCharacter) {
    return c < 0x80 && is_ascii_word_byte(static_cast<unsigned char>(c));
  }
  return is_alphabetic(c) || is_numeric(c);
}

std::optional<std::string> next_word(WordCursor& cursor) {
  if (cursor.finished_) return std::nullopt;
  const std::string_view text = cursor.text_;
  while (cursor.pos_ < cursor.end_) {
    const std::size_t at = cursor.pos_;
    const auto lead = static_cast<unsigned char>(text[at]);
    bool word;
    std::size_t length = 1;
    if (lead < 0x80) {
      word = is_ascii_word_byte(lead);
    } else {
      const DecodedChar d = decode_utf8(text.substr(0, cursor.end_), at);
      word = is_word_character(d.code_point);
      length = d.length;
    }
    cursor.pos_ = at + length;
    if (word) continue;
    // A separator ends the run that began at word_start_. Two in a row give at == start, so no
    // empty word comes out: in "a, b" the space only moves word_start_ from 2 to 3.
    const std::size_t start = cursor.word_start_;
    cursor.word_start_ = cursor.pos_;
    if (at > start) return std::string(text.substr(start, at - start));
  }
  // Set before the last run is returned, so that the next call gives none instead of that run
  // again.
  cursor.finished_ = true;
  if (cursor.end_ > cursor.word_start_) {
    return std::string(text.substr(cursor.word_start_, cursor.end_ - cursor.word_start_));
  }
  return std::nullopt;
}

std::vector<std::string> tokenize(std::string_view text) {
  const std::string lowered = to_lower(text);
  std::vector<std::string> tokens;
  WordCursor cursor(lowered);
  while (std::optional<std::string> word = next_word(cursor)) tokens.push_back(std::move(*word));
  return tokens;
}

bool is_stopword(std::string_view token) {
  if (token.empty() || token.size() > kLongestStopword) return false;
  for (std::string_view word : kStopwords) {
    if (word == token) return true;
  }
  return false;
}

}  // namespace tolvaran
