/*
 * Expands one question word into the forms of it that occur in the indexes. A cached list is
 * returned at once; otherwise the word is reduced to a prefix, the usable indexes are scanned for
 * terms under that prefix, and the variants are counted, ranked and cut to the limit. The finished
 * list is stored in the set, including the one-element list of a word that was not widened.
 */
#include "src/search/query_terms.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/bytes/keyed_hash.h"
#include "base/text/unicode.h"
#include "src/search/stemming.h"
#include "src/search/term_counts.h"
#include "src/search/word_variants.h"

namespace tolvaran {
namespace {

constexpr std::size_t kMinWordLength = 4;
constexpr std::size_t kMinSharedPrefix = 3;
constexpr std::size_t kLengthSlack = 8;
// The byte 0xFF does not occur in valid UTF-8, so a prefix followed by it sorts after every valid
// term that begins with the prefix.
constexpr char kRangeEnd = '\xff';

bool widens(std::string_view word) {
  if (word.size() < kMinWordLength) return false;
  return std::none_of(word.begin(), word.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9');
  });
}

// The leading bytes that the word shares with its stem (a final "i" of the stem dropped), when
// there are enough of them to bound a scan.
std::string_view scan_prefix(std::string_view word) {
  std::string stem = stem_word(word);
  // With a stem of "studi", the word "studies" gives the prefix "stud", which also covers "study";
  // keeping the "i" would leave that form outside the scan.
  if (!stem.empty() && stem.back() == 'i') stem.pop_back();
  const std::size_t shorter = std::min(word.size(), stem.size());
  const std::size_t shared = static_cast<std::size_t>(
      std::mismatch(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(shorter), stem.begin()).first -
      word.begin());
  // Fewer than 3 shared bytes would make the scan range too broad, so an empty view is returned
  // and the caller scans nothing. The view points into word, not into the local stem.
  return shared < kMinSharedPrefix ? std::string_view() : word.substr(0, shared);
}

}  // namespace

std::vector<std::string> expand_query_terms(const SearchIndexSet& set, std::string_view word) {
  if (auto cached = set.cached_variants(word)) return std::move(*cached);

  KeyedTextMap<std::uint64_t> term_counts;
  const std::string_view prefix = widens(word) ? scan_prefix(word) : std::string_view();
  if (!prefix.empty()) {
    std::string upper(prefix);
    upper.push_back(kRangeEnd);
    const auto visit = [&](std::string_view term, std::uint64_t doc_freq) {
      // The cheap length test comes before the variant test: for a word of 7 bytes, terms over 15
      // bytes are dropped.
      if (!is_valid_utf8(term) || term.size() > word.size() + kLengthSlack) return;
      if (!is_word_variant(word, term)) return;
      // One term can turn up in several segments and indexes, so its document counts are added up.
      term_counts[std::string(term)] += doc_freq;
    };
    for (std::size_t i = 0; i < set.indexes().size(); ++i) {
      if (set.usable(i)) set.indexes()[i].backend->scan_statement_terms(prefix, upper, kVariantTermsPerSegment, visit);
    }
  }
  // The word is placed first in the result whatever its count, so its own entry is removed here to
  // keep it from appearing twice.
  term_counts.erase(std::string(word));

  std::vector<TermCount> ranked(std::make_move_iterator(term_counts.begin()), std::make_move_iterator(term_counts.end()));
  sort_term_counts(ranked);
  std::vector<std::string> terms{std::string(word)};
  for (std::size_t i = 0; i < ranked.size() && i < kMaxQueryVariants; ++i) terms.push_back(std::move(ranked[i].first));

  set.store_variants(word, terms);
  return terms;
}

}  // namespace tolvaran
