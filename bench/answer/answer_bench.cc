// answer_question on the entity road (no search indexes) over the demo module and over a
// module of 1,000,000 facts: per-question latency with warm caches (median and 95th
// percentile over a fixed set of ten questions) and the first question after loading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/modules/fixture_modules.h"
#include "src/answer/answer_question.h"
#include "src/modules/knowledge_base.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::bench {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kDemoQuestions = {
    "Does ginger help with nausea?",   "What does turmeric do?",       "Is chamomile good for insomnia?",
    "What contains vitamin C?",        "What causes anemia?",          "Does garlic interact with warfarin?",
    "What is peppermint?",             "How do iron and vitamin C relate?", "What helps muscle cramps?",
    "Tell me about magnesium",
};

std::vector<std::string> large_questions() {
  return {"What is e0000042?", "Tell me about e0001234", "What does e0050000 do?", "Does e0000007 relate to e0000008?",
          "e0099999", "What causes e0012345?", "Is e0000500 linked to e0000600?", "What contains e0031337?",
          "How do e0000001 and e0000002 relate?", "What helps e0077777?"};
}

std::filesystem::path demo_folder() {
  const auto folder = fixture_folder() / "answer-demo";
  const auto path = folder / "herbs-and-nutrients.qem";
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(folder);
    auto description = writer::load_module_description(TOLVARAN_SOURCE_DIR "/tools/demo/herbs-and-nutrients.json").value();
    auto built = writer::build_module(description).value();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(built.image.data()),
                                               static_cast<std::streamsize>(built.image.size()));
  }
  return folder;
}

std::filesystem::path large_folder() {
  const auto module = fact_module(1'000'000);
  const auto folder = fixture_folder() / "answer-1m";
  std::filesystem::create_directories(folder);
  const auto link = folder / module.filename();
  if (!std::filesystem::exists(link)) std::filesystem::create_symlink(module, link);
  return folder;
}

KnowledgeBase load(const std::filesystem::path& folder) {
  return load_modules(folder, false, {}, default_module_key(), [](std::string_view) {}).value();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Round robin over the set: with more distinct blocks across the ten questions than a module's
// 256-block cache holds, each question finds its blocks evicted by the others. With
// `repeat_each`, every question is asked once untimed right before it is timed, so its own
// blocks are cached.
void run(benchmark::State& state, const std::filesystem::path& folder, const std::vector<std::string>& questions,
         bool repeat_each) {
  // The first question after loading, caches cold.
  KnowledgeBase kb = load(folder);
  const auto cold_start = Clock::now();
  benchmark::DoNotOptimize(answer_question(kb, questions.front(), 12, 5));
  const double cold_us = std::chrono::duration<double, std::micro>(Clock::now() - cold_start).count();
  for (const auto& q : questions) benchmark::DoNotOptimize(answer_question(kb, q, 12, 5));

  std::vector<double> times;
  for (auto _ : state) {
    for (const auto& q : questions) {
      if (repeat_each) benchmark::DoNotOptimize(answer_question(kb, q, 12, 5));
      const auto start = Clock::now();
      auto answer = answer_question(kb, q, 12, 5);
      times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      benchmark::DoNotOptimize(answer);
    }
  }
  state.counters["median_us"] = percentile(times, 0.5);
  state.counters["p95_us"] = percentile(times, 0.95);
  state.counters["cold_first_us"] = cold_us;
}

void BM_AnswerDemo(benchmark::State& state) { run(state, demo_folder(), kDemoQuestions, state.range(0) != 0); }
void BM_AnswerMillionFacts(benchmark::State& state) {
  run(state, large_folder(), large_questions(), state.range(0) != 0);
}

// Argument 0: round robin; 1: each question's own blocks warm.
BENCHMARK(BM_AnswerDemo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnswerMillionFacts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvaran::bench

BENCHMARK_MAIN();
