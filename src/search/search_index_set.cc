#include "src/search/search_index_set.h"

namespace tolvaran {

std::uint64_t SearchIndexSet::doc_count() const {
  std::uint64_t total = 0;
  for (const ModuleSearchIndex& index : indexes_) total += index.doc_count;
  return total;
}

std::optional<std::vector<std::string>> SearchIndexSet::cached_variants(std::string_view word) const {
  std::lock_guard guard(variant_lock_);
  const auto found = variant_cache_.find(word);
  if (found == variant_cache_.end()) return std::nullopt;
  return found->second;
}

void SearchIndexSet::store_variants(std::string_view word, const std::vector<std::string>& terms) const {
  std::lock_guard guard(variant_lock_);
  if (variant_cache_.size() >= kVariantCacheWords) variant_cache_.clear();
  variant_cache_.insert_or_assign(std::string(word), terms);
}

std::size_t SearchIndexSet::cached_words() const {
  std::lock_guard guard(variant_lock_);
  return variant_cache_.size();
}

}  // namespace tolvaran
