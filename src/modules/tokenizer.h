#pragma once
// The one word tokenizer that module loading and question answering share, and the shared
// stopword table. A word is a maximal run of Alphabetic or numeric (Nd, Nl, No) characters.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// Lower-cases `text` (full Unicode mapping) and returns its words in order; never empty tokens.
std::vector<std::string> tokenize(std::string_view text);

// True for an Alphabetic character or one of general category Nd, Nl or No.
bool is_word_character(char32_t c);

// Forward cursor over the words of a borrowed text. It never goes back.
class WordCursor {
 public:
  explicit WordCursor(std::string_view text) : text_(text), end_(text.size()) {}

 private:
  friend std::optional<std::string> next_word(WordCursor& cursor);
  std::string_view text_;
  std::size_t word_start_ = 0;  // first byte of the current run
  std::size_t pos_ = 0;         // next byte to examine
  std::size_t end_ = 0;
  bool finished_ = false;
};

// The next run of word characters as an owned copy, or none once the text is used up. Does
// not lower-case: callers lower-case the text before walking it.
std::optional<std::string> next_word(WordCursor& cursor);

// Lower-case words that callers ignore, compared byte for byte with tokens.
inline constexpr std::array<std::string_view, 63> kStopwords = {
    "the",  "a",     "an",    "and",   "or",   "of",    "to",   "in",   "on",    "at",
    "for",  "with",  "by",    "from",  "as",   "is",    "are",  "was",  "were",  "be",
    "been", "it",    "its",   "this",  "that", "these", "those", "can", "may",   "will",
    "not",  "no",    "but",   "if",    "then", "than",  "so",   "such", "which", "who",
    "what", "how",   "does",  "do",    "did",  "have",  "has",  "had",  "me",    "my",
    "i",    "you",   "your",  "about", "tell", "show",  "list", "give", "find",  "know",
    "there", "any",  "some"};

bool is_stopword(std::string_view token);

}  // namespace tolvaran
