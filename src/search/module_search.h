#pragma once
// One request searched in every module index that is still in use: on the set's pool when it
// has one, else one module after another. Both give the hits of the first module (best first),
// then those of the second, and so on. A module whose search fails contributes nothing, and
// the set stops using its index (SearchIndexSet::stop_using).
#include <cstddef>
#include <optional>
#include <vector>

#include "base/error.h"
#include "src/search/search_index_set.h"
#include "src/search/search_types.h"

namespace tolvaran {

// One module's search. An exception or an allocation failure inside it is a failed search, so
// that it never ends the thread that runs it.
Result<std::vector<SearchHit>> search_module(const ModuleSearchIndex& index, const SearchRequest& request);

// Runs each usable module's search as one job of `pool` and joins the lists in module order.
// Called from one of the pool's own workers it searches the modules itself, at once.
std::vector<SearchHit> search_modules_parallel(WorkerPool& pool, const SearchIndexSet& set,
                                               const SearchRequest& request);

// The sequential walk: the usable modules are searched one at a time, as their hits are asked for.
struct ModuleHitCursor {
  ModuleHitCursor(const SearchIndexSet& searched, const SearchRequest& wanted) : set(&searched), request(&wanted) {}

  const SearchIndexSet* set;
  const SearchRequest* request;
  std::size_t next_module = 0;
  std::vector<SearchHit> current;
  std::size_t next_hit = 0;
};
// The next hit, or none after the last module.
std::optional<SearchHit> next_module_hits(ModuleHitCursor& cursor);

// The pool when the set has one, else the sequential walk drained into a list.
std::vector<SearchHit> search_all_modules(const SearchIndexSet& set, const SearchRequest& request);

}  // namespace tolvaran
