#include "src/answer/stemming.h"

#include <libstemmer.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>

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
  sb_stemmer* stemmer = thread_stemmer();
  if (stemmer == nullptr) return std::string(word);
  const sb_symbol* stem =
      sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()), static_cast<int>(word.size()));
  if (stem == nullptr) return std::string(word);  // out of memory inside the stemmer
  return std::string(reinterpret_cast<const char*>(stem), static_cast<std::size_t>(sb_stemmer_length(stemmer)));
}

}  // namespace tolvaran
