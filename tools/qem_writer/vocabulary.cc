#include "tools/qem_writer/vocabulary.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/modules/tokenizer.h"
#include "tools/qem_writer/byte_writer.h"

namespace tolvaran::writer {
namespace {

// Whether the reader puts a space before `next` when it follows `previous`.
bool join_adds_space(std::string_view previous, std::string_view next) {
  return is_ascii_letter_or_digit(previous.front()) && is_ascii_letter_or_digit(next.front());
}

}  // namespace

std::vector<std::string_view> split_words(std::string_view statement) {
  // Alternating runs: word characters, then the text up to the next word character. Two runs
  // of word characters are never adjacent, and a run of other text never begins with an ASCII
  // letter or digit, so only a lone space between two runs of word characters is left implicit.
  std::vector<std::string_view> words;
  std::size_t start = 0;
  bool in_word = false;
  const auto close_run = [&](std::size_t end) {
    const std::string_view run = statement.substr(start, end - start);
    if (run.empty()) return;
    if (!in_word && run == " " && !words.empty() && end < statement.size() &&
        join_adds_space(words.back(), statement.substr(end))) {
      return;
    }
    words.push_back(run);
  };
  for (std::size_t pos = 0; pos < statement.size();) {
    const DecodedChar c = decode_utf8(statement, pos);
    const bool word_character = is_word_character(c.code_point);
    if (word_character != in_word) {
      close_run(pos);
      start = pos;
      in_word = word_character;
    }
    pos += c.length;
  }
  close_run(statement.size());
  return words;
}

Result<void> check_statement(std::string_view statement) {
  // Splitting keeps every byte; what the reader changes is invalid UTF-8, which it replaces.
  if (is_valid_utf8(statement)) return {};
  return fail(fmt::format("the statement {:?} is not valid UTF-8, so it would not read back as written", statement));
}

Vocabulary build_vocabulary(std::span<const std::string_view> statements) {
  std::unordered_map<std::string_view, std::size_t> position;  // first-seen position
  std::vector<std::string_view> seen;
  std::vector<std::size_t> counts;
  for (const std::string_view statement : statements) {
    for (const std::string_view word : split_words(statement)) {
      const auto [it, added] = position.emplace(word, seen.size());
      if (added) {
        seen.push_back(word);
        counts.push_back(0);
      }
      ++counts[it->second];
    }
  }
  std::vector<std::size_t> order(seen.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });

  Vocabulary vocabulary;
  vocabulary.words.reserve(order.size());
  for (const std::size_t i : order) {
    vocabulary.words.emplace_back(seen[i]);
    vocabulary.numbers.emplace(vocabulary.words.back(), static_cast<std::uint32_t>(vocabulary.words.size()));
  }
  return vocabulary;
}

std::vector<std::uint8_t> encode_statement(const Vocabulary& vocabulary, std::string_view statement) {
  ByteVector row;
  for (const std::string_view word : split_words(statement)) {
    const auto it = vocabulary.numbers.find(std::string(word));
    append_leb128(row, it == vocabulary.numbers.end() ? 0 : it->second);
  }
  return row;
}

std::vector<std::uint8_t> serialize_vocabulary(std::span<const std::string> words) {
  ByteVector out;
  append_u32_le(out, static_cast<std::uint32_t>(words.size()));
  for (const std::string& word : words) {
    append_leb128(out, word.size());
    append_text(out, word);
  }
  return out;
}

}  // namespace tolvaran::writer
