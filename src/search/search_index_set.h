#pragma once
// The opened search indexes of the loaded modules, the widening of question words with their
// variants, and one search over every module index.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes/keyed_hash.h"
#include "src/search/search_types.h"

namespace tolvaran {

// What one opened module index can do. The search engine provides the real one; tests script it.
class ModuleIndexBackend {
 public:
  virtual ~ModuleIndexBackend() = default;
  // The index's best hits for the request, best first, at most request.limit; empty on failure.
  virtual std::vector<SearchHit> search(const SearchRequest& request, const std::string& index_name) const = 0;
  // Terms of the statement field that are variants of `word`, each with its document frequency.
  virtual std::vector<std::pair<std::string, std::uint64_t>> statement_variants(std::string_view word) const = 0;
};

struct ModuleSearchIndex {
  std::string name;  // the module file's stem
  std::uint64_t doc_count = 0;
  std::shared_ptr<const ModuleIndexBackend> backend;
};

class SearchIndexSet {
 public:
  static constexpr std::size_t kVariantCacheWords = 8192;
  static constexpr std::size_t kMaxVariants = 23;

  explicit SearchIndexSet(std::vector<ModuleSearchIndex> indexes) : indexes_(std::move(indexes)) {}
  SearchIndexSet(const SearchIndexSet&) = delete;
  SearchIndexSet& operator=(const SearchIndexSet&) = delete;

  const std::vector<ModuleSearchIndex>& indexes() const { return indexes_; }

 private:
  friend std::vector<std::string> expand_query_terms(const SearchIndexSet& set, std::string_view word);
  std::vector<ModuleSearchIndex> indexes_;
  mutable std::mutex variant_lock_;
  mutable KeyedTextMap<std::vector<std::string>> variant_cache_;
};

// The word itself, then at most 23 of its variants found in the statement field of the module
// indexes, most documents first, ties in byte order. Words shorter than 4 bytes or holding a
// digit or a non-ASCII byte are not widened. Never empty; never fails.
std::vector<std::string> expand_query_terms(const SearchIndexSet& set, std::string_view word);

// The hits of every module index, index by index in the set's order, each index's hits best first.
std::vector<SearchHit> search_all_modules(const SearchIndexSet& set, const SearchRequest& request);

}  // namespace tolvaran
