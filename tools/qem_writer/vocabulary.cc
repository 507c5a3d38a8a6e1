#include "tools/qem_writer/vocabulary.h"

#include <algorithm>
#include <numeric>

#include "base/text/unicode.h"
#include "tools/qem_writer/byte_writer.h"

namespace tolvaran::writer {

std::vector<std::string_view> split_words(std::string_view statement) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < statement.size()) {
    const DecodedChar c = decode_utf8(statement, pos);
    if (is_white_space(c.code_point)) {
      if (pos > start) words.push_back(statement.substr(start, pos - start));
      start = pos + c.length;
    }
    pos += c.length;
  }
  if (statement.size() > start) words.push_back(statement.substr(start));
  return words;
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
