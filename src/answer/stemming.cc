#include "src/answer/stemming.h"

#include <libstemmer.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace tolvaran {
namespace {

constexpr std::size_t kShortestStemmedWord = 4;

struct StemmerDeleter {
  void operator()(sb_stemmer* stemmer) const { sb_stemmer_delete(stemmer); }
};

// A stemmer object keeps per-word state, so each thread has its own; created on first use,
// freed when the thread ends. Null when the stemmer could not be created.
sb_stemmer* thread_stemmer() {
  thread_local const std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer{sb_stemmer_new("english", nullptr)};
  return stemmer.get();
}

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
  if (left_unstemmed(word) || word.size() > static_cast<std::size_t>(INT_MAX)) return std::string(word);
  auto& stems = remembered_stems();
  std::string key(word);
  if (const auto found = stems.find(key); found != stems.end()) return found->second;
  sb_stemmer* stemmer = thread_stemmer();
  if (stemmer == nullptr) return key;
  const sb_symbol* stem =
      sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()), static_cast<int>(word.size()));
  if (stem == nullptr) return key;  // out of memory inside the stemmer
  std::string result(reinterpret_cast<const char*>(stem), static_cast<std::size_t>(sb_stemmer_length(stemmer)));
  if (stems.size() >= kRememberedStems) stems.clear();
  stems.emplace(std::move(key), result);
  return result;
}

}  // namespace tolvaran
