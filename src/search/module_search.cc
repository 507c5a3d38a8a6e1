#include "src/search/module_search.h"

#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>

#include <fmt/format.h>

namespace tolvaran {
namespace {

using ModuleResult = Result<std::vector<SearchHit>>;

// What one question's search gave per module: nothing for a module that was not searched.
// A module searched without a result is one whose search failed while its failure was being
// written down (memory ran out), and counts as failed.
struct ModuleParts {
  explicit ModuleParts(std::size_t modules) : searched(modules, 0), results(modules) {}
  std::vector<char> searched;
  std::vector<std::optional<ModuleResult>> results;
};

// The hits of each module in order; a failed module is reported to the set and gives none.
std::vector<SearchHit> join_in_order(const SearchIndexSet& set, ModuleParts& parts) {
  std::size_t total = 0;
  for (const auto& result : parts.results)
    if (result && *result) total += (*result)->size();
  std::vector<SearchHit> hits;
  hits.reserve(total);
  for (std::size_t i = 0; i < parts.results.size(); ++i) {
    if (!parts.searched[i]) continue;
    std::optional<ModuleResult>& result = parts.results[i];
    if (!result) {
      set.stop_using(i, Error{"the search ran out of memory"});
    } else if (!*result) {
      set.stop_using(i, result->error());
    } else {
      std::move((*result)->begin(), (*result)->end(), std::back_inserter(hits));
    }
  }
  return hits;
}

// search_module, with a failure to even describe the failure left as no result.
std::optional<ModuleResult> guarded_search(const ModuleSearchIndex& index, const SearchRequest& request) noexcept {
  try {
    return search_module(index, request);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

ModuleResult search_module(const ModuleSearchIndex& index, const SearchRequest& request) {
  try {
    return index.backend->search(request, index.name);
  } catch (const std::bad_alloc&) {
    return fail("the search ran out of memory");
  } catch (const std::exception& error) {
    return fail(fmt::format("the search stopped: {}", error.what()));
  } catch (...) {
    return fail("the search stopped on an unknown exception");
  }
}

std::vector<SearchHit> search_modules_parallel(WorkerPool& pool, const SearchIndexSet& set,
                                               const SearchRequest& request) {
  const auto& indexes = set.indexes();
  ModuleParts parts(indexes.size());
  if (pool.runs_on_current_thread()) {
    // Queuing from a worker and waiting could wait on itself.
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      if (!set.usable(i)) continue;
      parts.searched[i] = 1;
      parts.results[i] = guarded_search(indexes[i], request);
    }
    return join_in_order(set, parts);
  }

  // Each module is one job writing its own part; the caller waits until every job has ended,
  // so the jobs may refer to this frame. A job throws nothing, so each one ends by counting
  // itself done; a job that cannot be queued is run here instead.
  std::mutex lock;
  std::condition_variable done;
  std::size_t pending = 0;
  const auto run = [&](std::size_t i) noexcept {
    std::optional<ModuleResult> found = guarded_search(indexes[i], request);
    std::lock_guard guard(lock);
    parts.results[i] = std::move(found);
    if (--pending == 0) done.notify_one();
  };
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (!set.usable(i)) continue;
    parts.searched[i] = 1;
    {
      std::lock_guard guard(lock);
      ++pending;
    }
    try {
      pool.submit([&run, i] { run(i); });
    } catch (...) {
      run(i);
    }
  }
  std::unique_lock guard(lock);
  done.wait(guard, [&] { return pending == 0; });
  return join_in_order(set, parts);
}

std::optional<SearchHit> next_module_hits(ModuleHitCursor& cursor) {
  const auto& indexes = cursor.set->indexes();
  while (cursor.next_hit >= cursor.current.size()) {
    if (cursor.next_module >= indexes.size()) return std::nullopt;
    const std::size_t position = cursor.next_module++;
    cursor.current.clear();
    cursor.next_hit = 0;
    if (!cursor.set->usable(position)) continue;
    std::optional<ModuleResult> found = guarded_search(indexes[position], *cursor.request);
    if (!found) {
      cursor.set->stop_using(position, Error{"the search ran out of memory"});
    } else if (!*found) {
      cursor.set->stop_using(position, found->error());
    } else {
      cursor.current = std::move(**found);
    }
  }
  return std::move(cursor.current[cursor.next_hit++]);
}

std::vector<SearchHit> search_all_modules(const SearchIndexSet& set, const SearchRequest& request) {
  if (WorkerPool* pool = set.pool()) return search_modules_parallel(*pool, set, request);
  std::vector<SearchHit> hits;
  ModuleHitCursor cursor(set, request);
  while (auto hit = next_module_hits(cursor)) hits.push_back(std::move(*hit));
  return hits;
}

}  // namespace tolvaran
