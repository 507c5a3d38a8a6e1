#pragma once
// Statements as vocabulary word numbers (section 3 and the statement table).
//
// A statement is split at white space (Unicode White_Space) into words. Reading it back puts
// one space between two words only when both begin with an ASCII letter or digit. A word that
// begins with anything else (punctuation, a quote, a bracket) is therefore joined to the word
// before it, and the word after it is joined to it: "meat , beans" reads back as "meat,beans"
// and "ginger (fresh) helps" as "ginger(fresh)helps", while "meat, beans" stays as it is.
// Runs of white space read back as one space. Descriptions should keep punctuation attached
// to the end of a word.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvaran::writer {

std::vector<std::string_view> split_words(std::string_view statement);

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
