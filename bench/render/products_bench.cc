// Product matching over the built-in catalogue and condition matching over a 200-word text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "src/render/condition_vocabulary.h"
#include "src/render/product_catalogue.h"
#include "src/render/product_matching.h"

namespace tolvaran::bench {
namespace {

void BM_MatchProducts(benchmark::State& state) {
  const ProductCatalogue& catalogue = built_in_product_catalogue();
  const std::vector<std::string> related = {"curcumin", "inflammation", "black pepper"};
  for (auto _ : state)
    benchmark::DoNotOptimize(match_products(catalogue, "Does turmeric with black pepper help joint pain?", related));
}

// 200 words of ordinary answer text in which no condition appears until the last sentence, so
// the whole text is scanned.
std::string long_text() {
  static const char* kWords[] = {"the", "study", "found", "that", "people", "who", "took", "ginger", "daily",
                                 "reported", "less", "discomfort", "after", "meals", "and", "slept", "better",
                                 "than", "those", "who", "did", "not", "over", "several", "weeks"};
  std::string text;
  for (int i = 0; i < 197; ++i) (text += kWords[i % 25]) += ' ';
  return text + "with chronic migraine";
}

void BM_MatchConditions(benchmark::State& state) {
  const std::string text = long_text();
  for (auto _ : state) benchmark::DoNotOptimize(match_conditions(text));
}

BENCHMARK(BM_MatchProducts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchConditions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvaran::bench

BENCHMARK_MAIN();
