// Speed of the module reader: opening, row lookups with and without the block cache, the
// section keystream, digest verification and loading a folder of modules.
#include <benchmark/benchmark.h>
#include <malloc.h>  // mallinfo2: heap in use, for the memory cost of an open module

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/modules/fixture_modules.h"
#include "src/modules/block_reader.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/module_file.h"
#include "src/modules/module_verify.h"
#include "src/modules/row_lookups.h"
#include "src/modules/section_codec.h"

namespace tolvaran::bench {
namespace {

constexpr std::uint32_t kLargeModuleFacts = 1'000'000;

ModuleHandle open_or_die(const std::filesystem::path& path) {
  auto module = open_module(path, default_module_key());
  if (!module) {
    std::fprintf(stderr, "%s\n", module.error().message.c_str());
    std::exit(1);
  }
  return std::move(*module);
}

// The 1,000,000-fact module, opened once for the lookup benchmarks.
const ModuleFile& large_module() {
  static const ModuleHandle module = open_or_die(fact_module(kLargeModuleFacts));
  return *module;
}

// Heap bytes in use, including chunks that malloc serves with their own mapping.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_OpenModule(benchmark::State& state) {
  const auto path = fact_module(kLargeModuleFacts);
  ModuleHandle held = open_or_die(path);  // page cache warm, first-use allocations done
  held.reset();
  const std::size_t before = heap_in_use();
  held = open_or_die(path);
  const std::size_t growth = heap_in_use() - before;
  std::size_t blocks = 0;
  for (const auto& table : held->tables)
    if (table) blocks += table->block_count();
  held.reset();

  for (auto _ : state) {
    held = open_or_die(path);
    benchmark::DoNotOptimize(held.get());
    state.PauseTiming();
    held.reset();  // closing is not part of opening
    state.ResumeTiming();
  }
  state.counters["heap_bytes"] = benchmark::Counter(static_cast<double>(growth), benchmark::Counter::kDefaults,
                                                    benchmark::Counter::kIs1024);
  state.counters["table_blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_OpenModule)->Unit(benchmark::kMillisecond)->UseRealTime();

// Row ids of block 0 of `table`, with the block already in the module's cache.
std::vector<std::uint32_t> rows_of_first_block(const ModuleTable& table) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t r = table.first_row_ids[0]; r < table.first_row_ids[1]; ++r) rows.push_back(r);
  return rows;
}

void BM_ReadRowBytesCached(benchmark::State& state) {
  const ModuleFile& module = large_module();
  const ModuleTable& table = *module.table(qem::kEntityNameTable);
  const std::vector<std::uint32_t> rows = rows_of_first_block(table);
  if (!read_row_bytes(module, table, rows[0])) state.SkipWithError("entity name row missing");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_row_bytes(module, table, rows[i]));
    if (++i == rows.size()) i = 0;
  }
  state.counters["rows_in_block"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ReadRowBytesCached);

void BM_ReadFactRowCached(benchmark::State& state) {
  const ModuleFile& module = large_module();
  const std::vector<std::uint32_t> rows = rows_of_first_block(*module.table(qem::kFactTable));
  if (!read_fact_row(module, rows[0])) state.SkipWithError("fact row missing");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_fact_row(module, rows[i]));
    if (++i == rows.size()) i = 0;
  }
  state.counters["rows_in_block"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ReadFactRowCached);

// Each lookup reads the first row of the next of 1024 blocks spread over the table, round
// robin: four times the cache's capacity, so the least recently used block never survives
// and every lookup deciphers, decompresses and parses its block. Argument 0 walks the fact
// table, argument 1 the statement table (zstd with the module's dictionary).
void BM_LookupDecodingBlock(benchmark::State& state) {
  const ModuleFile& module = large_module();
  const bool facts = state.range(0) == 0;
  const ModuleTable& table = *module.table(facts ? qem::kFactTable : qem::kStatementTable);
  constexpr std::size_t kWalk = 4 * BlockCache::kCapacity;
  if (table.block_count() < kWalk) {
    state.SkipWithError("table has too few blocks");
    return;
  }
  std::vector<std::uint32_t> rows;
  std::size_t decoded_bytes = 0;
  for (std::size_t k = 0; k < kWalk; ++k) {
    const auto block = static_cast<std::uint32_t>(k * (table.block_count() / kWalk));
    rows.push_back(table.first_row_ids[block]);
    if (DecodedBytes bytes; decode_block(module, table, block, bytes)) decoded_bytes += bytes.size();
  }
  std::size_t i = 0;
  for (auto _ : state) {
    if (facts) {
      benchmark::DoNotOptimize(read_fact_row(module, rows[i]));
    } else {
      benchmark::DoNotOptimize(read_row_bytes(module, table, rows[i]));
    }
    if (++i == rows.size()) i = 0;
  }
  state.SetLabel(facts ? "fact table" : "statement table");
  state.counters["block_bytes"] = static_cast<double>(decoded_bytes) / kWalk;
}
BENCHMARK(BM_LookupDecodingBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ApplyKeystream(benchmark::State& state) {
  const Key32 key = large_module().section_key;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5A);
  std::uint32_t block = 0;
  for (auto _ : state) {
    apply_keystream(key, qem::kStatementSection, block++, buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ApplyKeystream)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_VerifyModuleFile(benchmark::State& state) {
  const ModuleHandle module = open_or_die(padded_module(100'000'000));
  // One pass first, so that the file is in the page cache.
  if (verify_module_file(*module) != ModuleSignatureStatus::kVerified) {
    state.SkipWithError("fixture does not verify");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(verify_module_file(*module));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * module->mapping->bytes().size()));
}
BENCHMARK(BM_VerifyModuleFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadModules(benchmark::State& state) {
  const auto folder = module_folder(20, 20'000);
  const LoadReport ignore = [](std::string_view) {};
  auto check = load_modules(folder, false, {}, default_module_key(), ignore);
  if (!check || check->modules.size() != 20) {
    state.SkipWithError("folder does not load as 20 modules");
    return;
  }
  for (auto _ : state) {
    auto base = load_modules(folder, false, {}, default_module_key(), ignore);
    benchmark::DoNotOptimize(base);
    state.PauseTiming();
    base = fail("");  // closing is not part of loading
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadModules)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tolvaran::bench

BENCHMARK_MAIN();
