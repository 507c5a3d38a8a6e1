#pragma once
// The opened search indexes of the loaded modules, the pool of threads that searches them side
// by side, the cache of question words widened with their variants, and which indexes have
// failed a search and are no longer used.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes/keyed_hash.h"
#include "base/error.h"
#include "src/search/search_types.h"
#include "src/search/worker_pool.h"

namespace tolvaran {

// Receives a line about one module's index; by default it goes to standard error, through the
// process's console writer when one lives (a failed search reports from a request thread).
using SearchReport = std::function<void(std::string_view line)>;
void report_search_to_standard_error(std::string_view line);

// Receives one statement term and the number of documents of its segment that hold it.
using StatementTermVisitor = std::function<void(std::string_view term, std::uint64_t doc_freq)>;

// What one opened module index can do. The search engine provides the real one; tests script it.
class ModuleIndexBackend {
 public:
  virtual ~ModuleIndexBackend() = default;
  // The index's best hits for the request, best first, at most request.limit; an error with
  // the engine's message when the index fails.
  virtual Result<std::vector<SearchHit>> search(const SearchRequest& request, const std::string& index_name) const = 0;
  // Visits the terms of the statement field from `lower` (included) to `upper` (excluded) in
  // byte order, segment after segment, at most `per_segment` terms of each segment. A segment
  // that cannot be read is passed over.
  virtual void scan_statement_terms(std::string_view lower, std::string_view upper, std::size_t per_segment,
                                    const StatementTermVisitor& visit) const = 0;
};

struct ModuleSearchIndex {
  std::string name;  // the module file's stem
  std::uint64_t doc_count = 0;
  std::shared_ptr<const ModuleIndexBackend> backend;
  // How lines name the index: "the index inside {module file}" or "index {folder}".
  std::string shown_as = "index " + name;
};

class SearchIndexSet {
 public:
  static constexpr std::size_t kVariantCacheWords = 8192;

  // Without a pool the modules are searched one after another on the calling thread.
  explicit SearchIndexSet(std::vector<ModuleSearchIndex> indexes, std::unique_ptr<WorkerPool> pool = nullptr,
                          SearchReport report = report_search_to_standard_error)
      : indexes_(std::move(indexes)), failed_(indexes_.size()), report_(std::move(report)), pool_(std::move(pool)) {}
  SearchIndexSet(const SearchIndexSet&) = delete;
  SearchIndexSet& operator=(const SearchIndexSet&) = delete;

  const std::vector<ModuleSearchIndex>& indexes() const { return indexes_; }
  WorkerPool* pool() const { return pool_.get(); }
  std::uint64_t doc_count() const;

  // Whether the index at `position` is still searched: one that failed a search is not, so its
  // module is answered as one without an index.
  bool usable(std::size_t position) const;
  // Whether any index is still searched; when none is, questions take the road of a knowledge
  // base without indexes.
  bool any_usable() const;
  // Stops using the index at `position`. The first failure of an index writes one line naming
  // it and the error, and empties the variant cache, which may hold terms of that index.
  void stop_using(std::size_t position, const Error& error) const;

  // The list stored for `word`, if any.
  std::optional<std::vector<std::string>> cached_variants(std::string_view word) const;
  // Stores the list for `word`; a cache that already holds 8192 words is emptied first.
  void store_variants(std::string_view word, const std::vector<std::string>& terms) const;
  std::size_t cached_words() const;

 private:
  std::vector<ModuleSearchIndex> indexes_;
  mutable std::vector<std::atomic<bool>> failed_;
  SearchReport report_;
  mutable std::mutex variant_lock_;
  mutable KeyedTextMap<std::vector<std::string>> variant_cache_;
  // Declared last, so that its threads end before the indexes they search are released.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace tolvaran
