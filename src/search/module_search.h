#pragma once
// One request searched in every module index: on the set's pool when it has one, else one
// module after another. Both give the hits of the first module (best first), then those of
// the second, and so on.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "src/search/search_index_set.h"
#include "src/search/search_types.h"

namespace tolvaran {

// Runs each module's search as one job of `pool` and joins the lists in module order. Called
// from one of the pool's own workers it searches the modules itself, at once.
std::vector<SearchHit> search_modules_parallel(WorkerPool& pool, std::span<const ModuleSearchIndex> indexes,
                                               const SearchRequest& request);

// The sequential walk: the modules are searched one at a time, as their hits are asked for.
struct ModuleHitCursor {
  ModuleHitCursor(std::span<const ModuleSearchIndex> all, const SearchRequest& wanted)
      : indexes(all), request(&wanted) {}

  std::span<const ModuleSearchIndex> indexes;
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
