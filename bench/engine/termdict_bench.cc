// Term dictionary speed: exact lookups among 1,000,000 terms, range walks over 20,000 terms,
// and opening a dictionary, which must not depend on its size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "engine/termdict/fst_lookup.h"
#include "engine/termdict/fst_stream.h"
#include "engine/termdict/term_dictionary.h"
#include "tools/engine_kit/termdict/term_info_store_writer.h"

namespace orvalin {
namespace {

using Key = std::vector<std::uint8_t>;

struct Fixture {
  std::vector<Key> terms;  // sorted
  std::vector<std::uint8_t> bytes;
};

// Word-like terms of 3 to 12 lower-case letters, with term infos behind them.
Fixture make_fixture(std::size_t count) {
  std::mt19937_64 rng(count);
  std::set<Key> unique;
  while (unique.size() < count) {
    Key term(3 + rng() % 10);
    for (auto& b : term) b = static_cast<std::uint8_t>('a' + rng() % 26);
    unique.insert(std::move(term));
  }
  kit::TermDictionaryInput input;
  input.terms.assign(unique.begin(), unique.end());
  std::uint64_t postings = 0;
  std::uint64_t positions = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t postings_length = 1 + rng() % 200;
    const std::uint64_t positions_length = rng() % 400;
    input.infos.push_back({static_cast<std::uint32_t>(1 + rng() % 1000),
                           {postings, postings + postings_length},
                           {positions, positions + positions_length}});
    postings += postings_length;
    positions += positions_length;
  }
  Fixture fixture{input.terms, {}};
  auto bytes = kit::write_term_dictionary(input);
  if (!bytes) {
    std::fprintf(stderr, "cannot write the dictionary: %s\n", bytes.error().c_str());
    std::abort();
  }
  fixture.bytes = std::move(*bytes);
  return fixture;
}

const Fixture& million() {
  static const Fixture fixture = make_fixture(1'000'000);
  return fixture;
}

TermDictionary open_or_abort(const std::vector<std::uint8_t>& bytes) {
  auto dictionary = open_term_dictionary(FileSlice(OwnedBytes::from_vector(bytes)));
  if (!dictionary) std::abort();
  return std::move(*dictionary);
}

// Lookups of present terms drawn from a pool of the given size, visited in a shuffled order:
// a small pool keeps its nodes in the processor's caches, a large one mostly does not.
void BM_FstExactLookup(benchmark::State& state) {
  const Fixture& fixture = million();
  const TermDictionary dictionary = open_or_abort(fixture.bytes);
  std::mt19937_64 rng(7);
  std::vector<const Key*> pool;
  const auto pool_size = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < pool_size; ++i) pool.push_back(&fixture.terms[rng() % fixture.terms.size()]);
  std::size_t next = 0;
  for (auto _ : state) {
    const auto found = lookup_fst_key(dictionary.fst(), *pool[next]);
    benchmark::DoNotOptimize(found);
    next = (next + 1) % pool_size;
  }
  state.counters["fst_bytes"] = static_cast<double>(dictionary.fst().bytes().len());
}
BENCHMARK(BM_FstExactLookup)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_FstExactLookupWithTermInfo(benchmark::State& state) {
  const Fixture& fixture = million();
  const TermDictionary dictionary = open_or_abort(fixture.bytes);
  std::mt19937_64 rng(11);
  std::vector<const Key*> pool;
  for (int i = 0; i < 4096; ++i) pool.push_back(&fixture.terms[rng() % fixture.terms.size()]);
  std::size_t next = 0;
  for (auto _ : state) {
    const auto found = lookup_fst_key(dictionary.fst(), *pool[next]);
    benchmark::DoNotOptimize(get_term_info(dictionary, found->output));
    next = (next + 1) & 4095;
  }
}
BENCHMARK(BM_FstExactLookupWithTermInfo);

// A walk from one stored term to the term 20,000 places later, as range queries and word
// widening do. Arguments: whether every term's info is read too, and whether each walk starts
// at a new random place (cold) or walks the same range again (warm).
void BM_FstRangeWalk20000(benchmark::State& state) {
  const Fixture& fixture = million();
  const TermDictionary dictionary = open_or_abort(fixture.bytes);
  const bool with_infos = state.range(0) != 0;
  const bool same_range = state.range(1) != 0;
  std::mt19937_64 rng(3);
  const std::size_t fixed_start = rng() % (fixture.terms.size() - 20'000);
  std::uint64_t walked = 0;
  for (auto _ : state) {
    const std::size_t from = same_range ? fixed_start : rng() % (fixture.terms.size() - 20'000);
    FstStream stream(dictionary.fst(), FstBound::included(fixture.terms[from]),
                     FstBound::excluded(fixture.terms[from + 20'000]));
    std::uint64_t count = 0;
    for (;;) {
      const auto entry = stream.next();
      if (!entry || !*entry) break;
      if (with_infos) benchmark::DoNotOptimize(get_term_info(dictionary, (*entry)->output));
      ++count;
    }
    if (count != 20'000) state.SkipWithError("the walk did not see 20,000 terms");
    walked += count;
  }
  state.counters["terms"] = static_cast<double>(walked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FstRangeWalk20000)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"infos", "warm"})
    ->Unit(benchmark::kMicrosecond);

// Opening reads the tail, the store header and the FST root only.
void BM_OpenTermDictionary(benchmark::State& state) {
  static const Fixture small = make_fixture(1'000);
  const Fixture& fixture = state.range(0) == 1'000 ? small : million();
  const FileSlice slice(OwnedBytes::from_vector(fixture.bytes));
  for (auto _ : state) {
    auto dictionary = open_term_dictionary(slice);
    benchmark::DoNotOptimize(dictionary);
  }
  state.counters["dictionary_bytes"] = static_cast<double>(fixture.bytes.size());
}
BENCHMARK(BM_OpenTermDictionary)->Arg(1'000)->Arg(1'000'000);

}  // namespace
}  // namespace orvalin

BENCHMARK_MAIN();
