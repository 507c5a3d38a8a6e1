// SSTable term lookups over 1,000,000 keys with a version-3 index, warm: the dictionary is
// written and opened once, then keys are looked up in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/sstable/dictionary.h"
#include "engine/storage/file_slice.h"
#include "tools/engine_kit/sstable/sstable_writer.h"

namespace orvalin {
namespace {

constexpr std::size_t kKeys = 1'000'000;

// Two shapes of string-column keys: random lower-case words of 5 to 14 letters, and dense
// numbered names ("alpha-1000000", ...) whose neighbours differ only in their last digits, so
// that a block holds three times as many of them.
std::vector<kit::Key> bench_keys(bool numbered) {
  static const char* const kStems[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  std::vector<std::string> texts;
  texts.reserve(kKeys);
  std::mt19937 rng(7);
  for (std::size_t i = 0; texts.size() < kKeys; ++i) {
    if (numbered) {
      texts.push_back(std::string(kStems[i % 8]) + "-" + std::to_string(1'000'000 + i));
    } else {
      std::string word(5 + rng() % 10, 'a');
      for (auto& c : word) c = static_cast<char>('a' + rng() % 26);
      texts.push_back(std::move(word));
    }
    if (!numbered && texts.size() == kKeys) {
      std::sort(texts.begin(), texts.end());
      texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    }
  }
  std::sort(texts.begin(), texts.end());
  std::vector<kit::Key> keys;
  keys.reserve(kKeys);
  for (const auto& text : texts) keys.emplace_back(text.begin(), text.end());
  return keys;
}

struct Fixture {
  std::vector<kit::Key> keys;
  std::vector<kit::Key> probes;  // stored keys, shuffled
  std::optional<SSTableDictionary> dictionary;
};

const Fixture& fixture(bool numbered, bool zstd) {
  static Fixture fixtures[4];
  Fixture& f = fixtures[(numbered ? 2 : 0) + (zstd ? 1 : 0)];
  if (!f.dictionary) {
    f.keys = bench_keys(numbered);
    kit::SSTableInput input;
    input.keys = f.keys;
    input.options.index = kit::SSTableIndexForm::V3;
    input.options.zstd_blocks = zstd;
    auto written = kit::write_sstable(input);
    if (!written) {
      std::fprintf(stderr, "writing failed: %s\n", written.error().c_str());
      std::abort();
    }
    auto opened = open_sstable_dictionary(FileSlice(OwnedBytes::from_vector(std::move(written->bytes))));
    if (!opened) std::abort();
    f.dictionary.emplace(std::move(*opened));
    f.probes = f.keys;
    std::shuffle(f.probes.begin(), f.probes.end(), std::mt19937(42));
    f.probes.resize(65536);
  }
  return f;
}

// The third argument is the number of distinct keys probed: 16 keys keep their blocks in the
// nearest caches, so the lookup's own work shows; 1,024 keys keep their blocks in the last-level
// cache; 65,536 spread over the whole dictionary.
void BM_SSTableExactLookupV3(benchmark::State& state) {
  const Fixture& f = fixture(state.range(0) != 0, state.range(1) != 0);
  const std::size_t mask = static_cast<std::size_t>(state.range(2)) - 1;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto found = find_sstable_term_ord(*f.dictionary, f.probes[i++ & mask]);
    if (!found || found->kind != SSTableTermOrd::Kind::Exact) state.SkipWithError("lookup failed");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SSTableExactLookupV3)->ArgNames({"numbered", "zstd", "probes"})->ArgsProduct({{0, 1}, {0, 1}, {16, 1024, 65536}});

// The index step alone (the FST seek), to tell its share of a lookup from the block scan's.
// With 65,536 probes the probe keys themselves mostly miss the caches.
void BM_SSTableBlockNumberV3(benchmark::State& state) {
  const Fixture& f = fixture(state.range(0) != 0, false);
  const std::size_t mask = static_cast<std::size_t>(state.range(1)) - 1;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto block = find_sstable_block_number(f.dictionary->index(), f.probes[i++ & mask]);
    if (!block || !*block) state.SkipWithError("no block");
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_SSTableBlockNumberV3)->ArgNames({"numbered", "probes"})->ArgsProduct({{0, 1}, {1024, 65536}});

}  // namespace
}  // namespace orvalin

BENCHMARK_MAIN();
