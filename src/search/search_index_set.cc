#include "src/search/search_index_set.h"

#include <algorithm>
#include <cstring>

#include "src/answer/term_counts.h"

namespace tolvaran {
namespace {

bool widens(std::string_view word) {
  if (word.size() < 4) return false;
  return std::none_of(word.begin(), word.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9');
  });
}

}  // namespace

std::vector<std::string> expand_query_terms(const SearchIndexSet& set, std::string_view word) {
  if (!widens(word)) return {std::string(word)};
  {
    std::lock_guard lock(set.variant_lock_);
    if (const auto found = set.variant_cache_.find(word); found != set.variant_cache_.end()) return found->second;
  }

  std::vector<TermCount> counts;
  for (const ModuleSearchIndex& index : set.indexes()) {
    for (auto& [term, frequency] : index.backend->statement_variants(word)) {
      if (term == word) continue;
      const auto same = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == term; });
      if (same != counts.end()) {
        same->second += frequency;
      } else {
        counts.emplace_back(std::move(term), frequency);
      }
    }
  }
  sort_term_counts(counts);

  std::vector<std::string> terms{std::string(word)};
  for (std::size_t i = 0; i < counts.size() && i < SearchIndexSet::kMaxVariants; ++i) terms.push_back(counts[i].first);

  std::lock_guard lock(set.variant_lock_);
  if (set.variant_cache_.size() >= SearchIndexSet::kVariantCacheWords) set.variant_cache_.clear();
  set.variant_cache_.insert_or_assign(std::string(word), terms);
  return terms;
}

std::vector<SearchHit> search_all_modules(const SearchIndexSet& set, const SearchRequest& request) {
  std::vector<SearchHit> hits;
  for (const ModuleSearchIndex& index : set.indexes()) {
    auto found = index.backend->search(request, index.name);
    std::move(found.begin(), found.end(), std::back_inserter(hits));
  }
  return hits;
}

}  // namespace tolvaran
