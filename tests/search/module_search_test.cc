// One request over every module index: on the pool or one module after another, the same list.
#include "src/search/module_search.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/search/scripted_module_index.h"

namespace tolvaran::testing {
namespace {

// Module i answers with `counts[i]` hits whose fact ids encode the module and the request.
std::vector<ModuleSearchIndex> scripted_modules(const std::vector<std::uint32_t>& counts) {
  std::vector<ModuleSearchIndex> indexes;
  for (std::size_t m = 0; m < counts.size(); ++m) {
    const std::uint32_t count = counts[m];
    auto backend = std::make_shared<ScriptedModuleIndex>(
        [count, m](const SearchRequest& request, const std::string& name) {
          std::vector<SearchHit> hits;
          for (std::uint32_t i = 0; i < count && hits.size() < request.limit; ++i) {
            hits.push_back({name, static_cast<std::uint32_t>(m * 1000 + request.limit * 10 + i), 9.0f - i});
          }
          return hits;
        },
        ScriptedModuleIndex::Segments{});
    indexes.push_back({"m" + std::to_string(m), count, std::move(backend)});
  }
  return indexes;
}

std::vector<std::pair<std::string, std::uint32_t>> listed(const std::vector<SearchHit>& hits) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const SearchHit& hit : hits) out.emplace_back(hit.module, hit.fact_id);
  return out;
}

TEST(ModuleSearch, ModulesInOrderEachBestFirstWithOrWithoutAPool) {
  const SearchIndexSet sequential(scripted_modules({2, 0, 5}));
  const SearchIndexSet pooled(scripted_modules({2, 0, 5}), WorkerPool::start(3, "search-"));
  ASSERT_NE(pooled.pool(), nullptr);
  SearchRequest request;
  request.limit = 4;
  const auto expected = std::vector<std::pair<std::string, std::uint32_t>>{
      {"m0", 40}, {"m0", 41}, {"m2", 2040}, {"m2", 2041}, {"m2", 2042}, {"m2", 2043}};
  EXPECT_EQ(listed(search_all_modules(sequential, request)), expected);
  EXPECT_EQ(listed(search_all_modules(pooled, request)), expected);

  ModuleHitCursor cursor(sequential.indexes(), request);
  std::size_t drained = 0;
  while (next_module_hits(cursor)) ++drained;
  EXPECT_EQ(drained, expected.size());
  EXPECT_FALSE(next_module_hits(cursor));
}

TEST(ModuleSearch, ManyQuestionsAtOnceGetTheSequentialLists) {
  const std::vector<std::uint32_t> counts = {3, 7, 0, 1, 9, 4, 2, 6, 5, 8};
  const SearchIndexSet sequential(scripted_modules(counts));
  const SearchIndexSet pooled(scripted_modules(counts), WorkerPool::start(4, "search-"));
  ASSERT_NE(pooled.pool(), nullptr);
  std::vector<std::future<bool>> askers;
  for (int t = 0; t < 8; ++t) {
    askers.push_back(std::async(std::launch::async, [&, t] {
      bool same = true;
      for (std::size_t limit = 1; limit <= 40; ++limit) {
        SearchRequest request;
        request.limit = limit + static_cast<std::size_t>(t);
        same &= listed(search_all_modules(pooled, request)) == listed(search_all_modules(sequential, request));
      }
      return same;
    }));
  }
  for (auto& asker : askers) EXPECT_TRUE(asker.get());
}

TEST(ModuleSearch, AWorkerOfThePoolSearchesAtOnce) {
  // With one thread, queuing from that thread and waiting would never end.
  const SearchIndexSet pooled(scripted_modules({1, 2}), WorkerPool::start(1, "search-"));
  ASSERT_NE(pooled.pool(), nullptr);
  std::promise<std::size_t> found;
  pooled.pool()->submit([&] { found.set_value(search_all_modules(pooled, SearchRequest{}).size()); });
  EXPECT_EQ(found.get_future().get(), 3u);
}

}  // namespace
}  // namespace tolvaran::testing
