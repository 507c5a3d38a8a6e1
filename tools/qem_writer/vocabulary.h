#pragma once
// Statements as vocabulary word numbers (section 3 and the statement table).
//
// Reading a statement back joins its words, putting one space between two words only when both
// begin with an ASCII letter or digit. The writer splits a statement so that this gives back
// every byte: runs of word characters (as the tokenizer sees them) become words, and the text
// between two runs becomes a word of its own unless it is the single space that the join puts
// back by itself. "powder (250 mg) eased" is stored as "powder", " (", "250", "mg", ") ", "eased".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"

namespace tolvaran::writer {

// The statement's vocabulary words in order; none of them is empty.
std::vector<std::string_view> split_words(std::string_view statement);

// Refuses a statement that could not read back byte for byte.
Result<void> check_statement(std::string_view statement);

struct Vocabulary {
  std::vector<std::string> words;                         // word number n is words[n - 1]
  std::unordered_map<std::string, std::uint32_t> numbers;  // word -> number (from 1)
};

// The words of all statements, most frequent first (ties in first-seen order), so that the
// common words get one-byte numbers.
Vocabulary build_vocabulary(std::span<const std::string_view> statements);

// The statement table row: LEB128 word numbers. A word missing from the vocabulary is written
// as 0, which readers skip.
std::vector<std::uint8_t> encode_statement(const Vocabulary& vocabulary, std::string_view statement);

// Section 3 in plain form: u32 word count, then each word as LEB128 length and bytes.
std::vector<std::uint8_t> serialize_vocabulary(std::span<const std::string> words);

}  // namespace tolvaran::writer
