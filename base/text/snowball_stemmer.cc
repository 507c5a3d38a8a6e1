#include "base/text/snowball_stemmer.h"

#include <libstemmer.h>

#include <climits>
#include <cstddef>
#include <memory>

namespace tolvaran {
namespace {

struct StemmerDeleter {
  void operator()(sb_stemmer* stemmer) const { sb_stemmer_delete(stemmer); }
};

// A stemmer object keeps per-word state, so each thread has its own; created on first use,
// freed when the thread ends. Null when the stemmer could not be created.
sb_stemmer* thread_stemmer() {
  thread_local const std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer{sb_stemmer_new("english", nullptr)};
  return stemmer.get();
}

}  // namespace

std::optional<std::string_view> snowball_english_stem(std::string_view word) {
  if (word.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  sb_stemmer* stemmer = thread_stemmer();
  if (stemmer == nullptr) return std::nullopt;
  const sb_symbol* stem =
      sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()), static_cast<int>(word.size()));
  if (stem == nullptr) return std::nullopt;  // out of memory inside the stemmer
  return std::string_view(reinterpret_cast<const char*>(stem), static_cast<std::size_t>(sb_stemmer_length(stemmer)));
}

}  // namespace tolvaran
