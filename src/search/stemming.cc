#include "src/search/stemming.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "base/text/snowball_stemmer.h"

namespace tolvaran {
namespace {

constexpr std::size_t kShortestStemmedWord = 4;

// Stems already computed on this thread: answering and rendering stem the same words many
// times. Emptied when it grows past its bound.
constexpr std::size_t kRememberedStems = 8192;

std::unordered_map<std::string, std::string>& remembered_stems() {
  thread_local std::unordered_map<std::string, std::string> stems;
  return stems;
}

bool left_unstemmed(std::string_view word) {
  if (word.size() < kShortestStemmedWord) return true;
  return std::any_of(word.begin(), word.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9');
  });
}

}  // namespace

std::string stem_word(std::string_view word) {
  if (left_unstemmed(word)) return std::string(word);
  auto& stems = remembered_stems();
  std::string key(word);
  if (const auto found = stems.find(key); found != stems.end()) return found->second;
  const auto stem = snowball_english_stem(word);
  if (!stem) return key;
  std::string result(*stem);
  if (stems.size() >= kRememberedStems) stems.clear();
  stems.emplace(std::move(key), result);
  return result;
}

}  // namespace tolvaran
