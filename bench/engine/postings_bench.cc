// Posting-list speed: iteration over whole lists in documents per second, by blocks and in the
// term scorer's 64-doc batches, and the cost of one seek in a list of 10,000 docs. Lists are
// written by the test kit and read from memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/postings/block_postings.h"
#include "engine/postings/term_scorer_buffer.h"
#include "tools/engine_kit/postings/postings_writer.h"

namespace orvalin {
namespace {

struct BenchList {
  std::vector<std::uint32_t> docs;
  std::vector<std::uint8_t> bytes;
  TermInfo info;
  RecordOption option;
};

// n docs with gaps drawn from 1 to max_gap (1: every doc).
BenchList make_list(std::size_t n, std::uint32_t max_gap, RecordOption option) {
  std::mt19937 random(7);
  BenchList list;
  list.option = option;
  std::uint32_t doc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    list.docs.push_back(doc);
    doc += 1 + static_cast<std::uint32_t>(random() % max_gap);
  }
  std::vector<std::uint32_t> freqs(n);
  for (auto& freq : freqs) freq = 1 + random() % 3;
  kit::FieldPostingsWriter writer(option);
  list.info = *writer.add_term({list.docs, freqs, {}});
  list.bytes = writer.bytes();
  return list;
}

BlockPostings open_list(const FileSlice& field, const BenchList& list, bool want_freqs) {
  return *open_block_postings(field, list.option, list.info, want_freqs);
}

RecordOption option_of(const benchmark::State& state) { return static_cast<RecordOption>(state.range(1)); }

// Opens the list and walks every block, summing the docs.
void BM_PostingsIterateBlocks(benchmark::State& state) {
  const auto list = make_list(1'000'000, static_cast<std::uint32_t>(state.range(0)), option_of(state));
  const FileSlice field(OwnedBytes::from_vector(list.bytes));
  for (auto _ : state) {
    BlockPostings postings = open_list(field, list, false);
    std::uint64_t sum = 0;
    while (postings.doc_count > 0) {
      for (const DocId doc : block_docs(postings)) sum += doc;
      advance_block_postings(postings);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.docs.size()));
}

// Opens the list and copies it out 64 docs at a time, as the term weight's no-score loop does.
void BM_PostingsIterateBatches(benchmark::State& state) {
  const auto list = make_list(1'000'000, static_cast<std::uint32_t>(state.range(0)), option_of(state));
  const FileSlice field(OwnedBytes::from_vector(list.bytes));
  alignas(64) std::array<DocId, kTermScorerBufferLen> buffer{};
  for (auto _ : state) {
    BlockPostings postings = open_list(field, list, false);
    std::uint32_t cursor = 0;
    std::uint64_t sum = 0;
    std::size_t count = 0;
    do {
      count = fill_term_scorer_buffer(postings, cursor, buffer);
      sum += buffer[0];
    } while (count == kTermScorerBufferLen);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.docs.size()));
}

// Puts opened postings back on their first block, not yet decoded, without copying buffers or
// touching the shared bytes' reference count.
void rewind(BlockPostings& postings, const BlockPostings& opened) {
  SkipReader& reader = postings.skip_reader;
  const SkipReader& start = opened.skip_reader;
  reader.skip_pos = start.skip_pos;
  reader.block_offset = start.block_offset;
  reader.positions_offset = start.positions_offset;
  reader.block_last_doc = start.block_last_doc;
  reader.prev_block_last_doc = start.prev_block_last_doc;
  reader.docs_left = start.docs_left;
  reader.block_info = start.block_info;
  postings.loaded = false;
}

// Random targets across a 10,000-doc list: the argument is the number of seeks that one
// opening serves in ascending order (1: every seek starts at the list's first block, which it
// decodes again when the target lies there). Each round rewinds the postings first.
void BM_PostingsSeek10k(benchmark::State& state) {
  const auto list = make_list(10'000, 64, RecordOption::WithFreqs);
  const FileSlice field(OwnedBytes::from_vector(list.bytes));
  const auto per_open = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kRounds = 64;
  std::mt19937 random(11);
  std::vector<std::uint32_t> targets(per_open * kRounds);
  for (auto& target : targets) target = static_cast<std::uint32_t>(random() % (list.docs.back() + 1));
  for (std::size_t at = 0; at < targets.size(); at += per_open) {
    std::sort(targets.begin() + static_cast<std::ptrdiff_t>(at),
              targets.begin() + static_cast<std::ptrdiff_t>(at + per_open));
  }
  const BlockPostings opened = open_list(field, list, false);
  BlockPostings postings = opened;
  std::size_t round = 0;
  for (auto _ : state) {
    rewind(postings, opened);
    const std::uint32_t* round_targets = targets.data() + round * per_open;
    for (std::size_t i = 0; i < per_open; ++i) {
      benchmark::DoNotOptimize(seek_block_postings(postings, round_targets[i]));
    }
    round = (round + 1) % kRounds;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * per_open));
}

// The same seeks with the list opened (and its layout checked) before each one.
void BM_PostingsOpenAndSeek10k(benchmark::State& state) {
  const auto list = make_list(10'000, 64, RecordOption::WithFreqs);
  const FileSlice field(OwnedBytes::from_vector(list.bytes));
  std::mt19937 random(11);
  std::vector<std::uint32_t> targets(1024);
  for (auto& target : targets) target = static_cast<std::uint32_t>(random() % (list.docs.back() + 1));
  std::size_t next = 0;
  for (auto _ : state) {
    BlockPostings postings = open_list(field, list, false);
    benchmark::DoNotOptimize(seek_block_postings(postings, targets[next]));
    next = (next + 1) % targets.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Arguments: the largest gap (1: dense), the record option (0 docs only, 1 with frequencies).
BENCHMARK(BM_PostingsIterateBlocks)->ArgsProduct({{1, 2, 8, 64}, {0, 1}});
BENCHMARK(BM_PostingsIterateBatches)->ArgsProduct({{1, 2, 8, 64}, {0, 1}});
BENCHMARK(BM_PostingsSeek10k)->Arg(1)->Arg(16)->Arg(256);
BENCHMARK(BM_PostingsOpenAndSeek10k);

}  // namespace
}  // namespace orvalin

BENCHMARK_MAIN();
