/*
 * Splits glosses into words and cuts random runs of them as queries. Glosses too short for a
 * two-word run are filtered out first, and each query then takes three draws in a fixed order:
 * gloss, length, start. Reordering the draws would change the queries that a seed gives.
 */
#include "bench/engine/peers/gloss_queries.h"

#include <algorithm>
#include <random>

#include "base/text/ascii.h"

namespace tolvaran::bench {
namespace {

bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c); }

}  // namespace

std::vector<std::string> gloss_words(std::string_view gloss) {
  std::vector<std::string> words;
  std::string word;
  for (const char raw : gloss) {
    const char c = ascii_lower(raw);
    if (is_word_char(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> gloss_queries(const std::vector<std::string>& glosses, std::size_t count,
                                       std::uint64_t seed) {
  std::vector<std::size_t> usable;
  for (std::size_t i = 0; i < glosses.size(); ++i) {
    if (gloss_words(glosses[i]).size() >= 2) usable.push_back(i);
  }
  // Draws come straight from the generator, whose sequence the standard fixes; distributions
  // are left to each library.
  std::mt19937_64 random(seed);
  std::vector<std::string> queries;
  // The usable check also keeps the modulo below from dividing by zero. Glosses are drawn with
  // replacement, so queries may repeat.
  while (queries.size() < count && !usable.empty()) {
    const auto words = gloss_words(glosses[usable[random() % usable.size()]]);
    const std::size_t length = std::min<std::size_t>(2 + random() % 4, words.size());
    // With 7 words and length 5, start is 0, 1 or 2, so the run never passes the last word.
    const std::size_t start = random() % (words.size() - length + 1);
    std::string query;
    for (std::size_t i = start; i < start + length; ++i) {
      if (!query.empty()) query += ' ';
      query += words[i];
    }
    queries.push_back(std::move(query));
  }
  return queries;
}

}  // namespace tolvaran::bench
