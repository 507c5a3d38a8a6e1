#include "src/search/module_search.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tolvaran {
namespace {

std::vector<SearchHit> join_in_order(std::vector<std::vector<SearchHit>>& parts) {
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  std::vector<SearchHit> hits;
  hits.reserve(total);
  for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(hits));
  return hits;
}

}  // namespace

std::vector<SearchHit> search_modules_parallel(WorkerPool& pool, std::span<const ModuleSearchIndex> indexes,
                                               const SearchRequest& request) {
  std::vector<std::vector<SearchHit>> parts(indexes.size());
  if (pool.runs_on_current_thread()) {
    // Queuing from a worker and waiting could wait on itself.
    for (std::size_t i = 0; i < indexes.size(); ++i) parts[i] = indexes[i].backend->search(request, indexes[i].name);
    return join_in_order(parts);
  }

  // Each module is one job writing its own part; the caller waits until every job has ended,
  // so the jobs may refer to this frame.
  std::mutex lock;
  std::condition_variable done;
  std::size_t pending = indexes.size();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    pool.submit([&, i] {
      std::vector<SearchHit> found = indexes[i].backend->search(request, indexes[i].name);
      std::lock_guard guard(lock);
      parts[i] = std::move(found);
      if (--pending == 0) done.notify_one();
    });
  }
  std::unique_lock guard(lock);
  done.wait(guard, [&] { return pending == 0; });
  return join_in_order(parts);
}

std::optional<SearchHit> next_module_hits(ModuleHitCursor& cursor) {
  while (cursor.next_hit >= cursor.current.size()) {
    if (cursor.next_module >= cursor.indexes.size()) return std::nullopt;
    const ModuleSearchIndex& index = cursor.indexes[cursor.next_module++];
    cursor.current = index.backend->search(*cursor.request, index.name);
    cursor.next_hit = 0;
  }
  return std::move(cursor.current[cursor.next_hit++]);
}

std::vector<SearchHit> search_all_modules(const SearchIndexSet& set, const SearchRequest& request) {
  if (WorkerPool* pool = set.pool()) return search_modules_parallel(*pool, set.indexes(), request);
  std::vector<SearchHit> hits;
  ModuleHitCursor cursor(set.indexes(), request);
  while (auto hit = next_module_hits(cursor)) hits.push_back(std::move(*hit));
  return hits;
}

}  // namespace tolvaran
