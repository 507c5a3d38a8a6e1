// One request over every module index: on the pool or one module after another, the same list.
#include "src/search/module_search.h"

#include <gtest/gtest.h>

#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "tests/search/scripted_module_index.h"

namespace tolvaran::testing {
namespace {

// Module i answers with `counts[i]` hits whose fact ids encode the module and the request.
std::vector<ModuleSearchIndex> scripted_modules(const std::vector<std::uint32_t>& counts) {
  // The ids tell whose hit it is and which request it answers. Module 2 asked with limit 4 gives 2
  // * 1000 + 4 * 10 + i, so 2040, 2041 and so on. In this file counts stay below 10 and limits
  // below 100, so no two combinations share an id.
  std::vector<ModuleSearchIndex> indexes;
  for (std::size_t m = 0; m < counts.size(); ++m) {
    const std::uint32_t count = counts[m];
    auto backend = std::make_shared<ScriptedModuleIndex>(
        [count, m](const SearchRequest& request, const std::string& name) -> Result<std::vector<SearchHit>> {
          std::vector<SearchHit> hits;
          for (std::uint32_t i = 0; i < count && hits.size() < request.limit; ++i) {
            // Scores fall from 9.0 by one per hit, so each module's own list is already best
            // first. Different modules repeat the same scores, so a merge by score would not give
            // the module order the tests expect.
            hits.push_back({name, static_cast<std::uint32_t>(m * 1000 + request.limit * 10 + i), 9.0f - i});
          }
          return hits;
        },
        ScriptedModuleIndex::Segments{});
    indexes.push_back({"m" + std::to_string(m), count, std::move(backend)});
  }
  return indexes;
}

// Scores are left out: module and fact id are enough to show the order and to tell one request's
// hits from another's.
std::vector<std::pair<std::string, std::uint32_t>> listed(const std::vector<SearchHit>& hits) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const SearchHit& hit : hits) out.emplace_back(hit.module, hit.fact_id);
  return out;
}

TEST(ModuleSearch, ModulesInOrderEachBestFirstWithOrWithoutAPool) {
  const SearchIndexSet sequential(scripted_modules({2, 0, 5}));
  const SearchIndexSet pooled(scripted_modules({2, 0, 5}), WorkerPool::start(3, "search-"));
  // Without this check a pool that failed to start would turn the comparison below into sequential
  // against sequential.
  ASSERT_NE(pooled.pool(), nullptr);
  SearchRequest request;
  request.limit = 4;
  // The limit of 4 applies to each module, not to the whole list: m0 gives its 2 hits, m1 has
  // none, and m2 is cut from 5 to 4, which makes 6.
  const auto expected = std::vector<std::pair<std::string, std::uint32_t>>{
      {"m0", 40}, {"m0", 41}, {"m2", 2040}, {"m2", 2041}, {"m2", 2042}, {"m2", 2043}};
  EXPECT_EQ(listed(search_all_modules(sequential, request)), expected);
  EXPECT_EQ(listed(search_all_modules(pooled, request)), expected);

  // The cursor hands out one hit per successful call, so draining it takes 2 + 0 + 4 = 6 calls.
  // The empty module in the middle must not end the walk early.
  ModuleHitCursor cursor(sequential, request);
  std::size_t drained = 0;
  while (next_module_hits(cursor)) ++drained;
  EXPECT_EQ(drained, expected.size());
  // A drained cursor stays drained: asking again must not restart the walk.
  EXPECT_FALSE(next_module_hits(cursor));
}

TEST(ModuleSearch, ManyQuestionsAtOnceGetTheSequentialLists) {
  // The counts are uneven and include a zero, so that jobs on the pool differ in length and one
  // module contributes nothing.
  const std::vector<std::uint32_t> counts = {3, 7, 0, 1, 9, 4, 2, 6, 5, 8};
  const SearchIndexSet sequential(scripted_modules(counts));
  const SearchIndexSet pooled(scripted_modules(counts), WorkerPool::start(4, "search-"));
  ASSERT_NE(pooled.pool(), nullptr);
  // Eight askers share four workers, so requests have to queue behind each other. The futures are
  // declared after both sets and are therefore destroyed first, so no asker outlives the sets it
  // refers to.
  std::vector<std::future<bool>> askers;
  for (int t = 0; t < 8; ++t) {
    // The asker number is captured by value because the loop changes it while earlier askers are
    // already running.
    askers.push_back(std::async(std::launch::async, [&, t] {
      bool same = true;
      for (std::size_t limit = 1; limit <= 40; ++limit) {
        SearchRequest request;
        // Asker t uses limits t + 1 to t + 40, so askers running side by side mostly carry
        // different limits. The limit is part of every fact id, so a hit delivered to the wrong
        // request changes the list.
        request.limit = limit + static_cast<std::size_t>(t);
        same &= listed(search_all_modules(pooled, request)) == listed(search_all_modules(sequential, request));
      }
      return same;
    }));
  }
  // Calling get joins the asker and also rethrows anything that escaped from it, so an exception
  // in a search fails the test too.
  for (auto& asker : askers) EXPECT_TRUE(asker.get());
}

TEST(ModuleSearch, AWorkerOfThePoolSearchesAtOnce) {
  // With one thread, queuing from that thread and waiting would never end.
  const SearchIndexSet pooled(scripted_modules({1, 2}), WorkerPool::start(1, "search-"));
  ASSERT_NE(pooled.pool(), nullptr);
  // The promise carries the count from the worker back to the test thread, which blocks on the
  // future until the search inside the job has returned.
  std::promise<std::size_t> found;
  pooled.pool()->submit([&] { found.set_value(search_all_modules(pooled, SearchRequest{}).size()); });
  // One hit from the first module and two from the second make 3.
  EXPECT_EQ(found.get_future().get(), 3u);
}

// Modules that fail in each way a search can: an engine error, an exception, memory running
// out. Each is a failed search of its module alone, written once; the module is then passed
// over, and the thread that ran it (a pool worker or the caller) lives on.
TEST(ModuleSearch, AFailedSearchStopsItsModuleWithOneLine) {
  const auto module = [](std::string name, std::function<Result<std::vector<SearchHit>>()> outcome) {
    // The counter is shared between the backend and the returned pair, so the test can still read
    // it once the index has been handed to the set.
    auto calls = std::make_shared<int>(0);
    auto backend = std::make_shared<ScriptedModuleIndex>(
        [outcome, calls](const SearchRequest&, const std::string&) {
          ++*calls;
          return outcome();
        },
        ScriptedModuleIndex::Segments{});
    // The fourth value is the wording used for this index in the skip line. The next test leaves
    // it out and gets the plain index name instead.
    return std::pair{ModuleSearchIndex{name, 1, backend, "the index inside " + name + ".qem"}, calls};
  };
  const auto one_hit = [](std::string name) {
    return [name]() -> Result<std::vector<SearchHit>> { return std::vector<SearchHit>{{name, 7, 1.0f}}; };
  };
  for (const bool pooled : {false, true}) {
    auto [good, good_calls] = module("good", one_hit("good"));
    auto [engine, engine_calls] = module("engine", [] { return Result<std::vector<SearchHit>>(fail("Data corruption: a block")); });
    auto [thrown, thrown_calls] = module("thrown", []() -> Result<std::vector<SearchHit>> { throw std::runtime_error("odd"); });
    auto [memory, memory_calls] = module("memory", []() -> Result<std::vector<SearchHit>> { throw std::bad_alloc(); });
    auto [last, last_calls] = module("last", one_hit("last"));
    // The lines are declared before the set because the set's callback writes into them and must
    // not outlive them.
    std::vector<std::string> lines;
    const SearchIndexSet set({good, engine, thrown, memory, last}, pooled ? WorkerPool::start(2, "search-") : nullptr,
                             [&](std::string_view line) { lines.emplace_back(line); });
    // The first question meets the three failures. The other two show that the failed modules are
    // passed over while the healthy ones keep answering.
    for (int question = 0; question < 3; ++question) {
      EXPECT_EQ(listed(search_all_modules(set, SearchRequest{})),
                (std::vector<std::pair<std::string, std::uint32_t>>{{"good", 7}, {"last", 7}}))
          << pooled << question;
    }
    // The engine's error is quoted as it is, an exception's text follows a fixed phrase, and
    // running out of memory has its own wording. The vectors are compared in order, so the lines
    // must follow module order even when the pool finishes the jobs differently.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "skipped the index inside engine.qem after a failed search: Data corruption: a block\n",
                         "skipped the index inside thrown.qem after a failed search: the search stopped: odd\n",
                         "skipped the index inside memory.qem after a failed search: the search ran out of memory\n"}))
        << pooled;
    EXPECT_EQ(*good_calls, 3);
    EXPECT_EQ(*last_calls, 3);
    // The sum alone could hide one module tried three times, but the lines above show that each of
    // them failed once.
    EXPECT_EQ(*engine_calls + *thrown_calls + *memory_calls, 3);  // each tried once
    EXPECT_TRUE(set.usable(0) && set.usable(4) && set.any_usable());
    EXPECT_FALSE(set.usable(1) || set.usable(2) || set.usable(3));
  }
}

TEST(ModuleSearch, NoIndexLeftWhenTheOnlyOneFails) {
  auto backend = std::make_shared<ScriptedModuleIndex>(
      [](const SearchRequest&, const std::string&) -> Result<std::vector<SearchHit>> { return fail("broken"); },
      ScriptedModuleIndex::Segments{{{"ginger", 1}}});
  std::vector<std::string> lines;
  const SearchIndexSet set({{"only", 1, backend}}, nullptr, [&](std::string_view line) { lines.emplace_back(line); });
  // The index counts as usable until a search has failed, since nothing before that search touches
  // the backend's answer.
  ASSERT_TRUE(set.any_usable());
  // With its only module failed, the search gives an empty list rather than an error; the reason
  // is found only in the reported line.
  EXPECT_TRUE(search_all_modules(set, SearchRequest{}).empty());
  EXPECT_FALSE(set.any_usable());
  EXPECT_EQ(lines, std::vector<std::string>{"skipped index only after a failed search: broken\n"});
}

TEST(WorkerPool, AJobThatThrowsEndsOnlyItself) {
  // A single thread is used on purpose: the third job has no other worker to fall back on if a
  // throwing job ends the thread.
  const auto pool = WorkerPool::start(1, "search-");
  ASSERT_NE(pool, nullptr);
  pool->submit([] { throw std::runtime_error("a job failed"); });
  pool->submit([] { throw std::bad_alloc(); });
  std::promise<bool> ran;
  // The promise is set only if this job runs, so a dead worker would leave the wait below hanging
  // instead of giving false.
  pool->submit([&] { ran.set_value(true); });
  EXPECT_TRUE(ran.get_future().get());
}

}  // namespace
}  // namespace tolvaran::testing
