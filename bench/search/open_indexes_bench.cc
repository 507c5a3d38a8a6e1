// Speed of opening the modules' search indexes: 20 copies of one writer-built module with its
// index, opened as the program opens them at start-up (over the modules' own mappings). A second
// run opens the same indexes through a directory that counts the bytes the engine asks for, to
// show that opening reads the index's metadata (meta.json, footers, file tables) and no
// postings, terms or stored documents.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/modules/fixture_modules.h"
#include "engine/index/index.h"
#include "engine/index/index_reader.h"
#include "engine/schema/index_meta.h"
#include "engine/storage/managed_directory.h"
#include "src/modules/module_file.h"
#include "src/search/embedded_index.h"
#include "src/search/open_search_indexes.h"
#include "src/search/qem_directory.h"

namespace tolvaran::bench {
namespace {

// Both benchmarks draw on one set of modules, opened on first use and kept until exit. The first
// passes path and mapping pairs to open_search_indexes and times only the opening. The second
// carries out the open sequence step by step, so that a forwarding directory can sit beneath the
// managed one and add the size of each request to a tally. That tally is then grouped by file kind
// and printed beside the stored sizes. A failed open ends the process through die, so no figures
// come from a partly opened set.
constexpr std::uint32_t kModules = 20;
constexpr std::uint32_t kFactsEach = 20'000;

// The explicit length is needed because a string_view need not end in a null byte. As die never
// returns, callers may dereference a result straight after checking it.
[[noreturn]] void die(std::string_view what) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

// The modules, opened once as the program loads them before it opens their indexes.
const std::vector<ModuleHandle>& modules() {
  // The lambda runs once, at the first call. In the first benchmark that call comes through
  // sources(), ahead of the timed loop.
  static const std::vector<ModuleHandle> opened = [] {
    std::vector<ModuleHandle> all;
    const auto folder = indexed_module_copies(kModules, kFactsEach);
    for (std::uint32_t c = 0; c < kModules; ++c) {
      // Two digits with a leading zero: c = 3 opens c03.qem and c = 19 opens c19.qem.
      auto module = open_module(folder / fmt::format("c{:02}.qem", c), default_module_key());
      if (!module) die(module.error().message);
      all.push_back(std::move(*module));
    }
    return all;
  }();
  return opened;
}

std::vector<ModuleIndexSource> sources() {
  std::vector<ModuleIndexSource> all;
  for (const ModuleHandle& module : modules()) all.push_back({module->path, module->mapping});
  return all;
}

void BM_OpenSearchIndexes20(benchmark::State& state) {
  const std::vector<ModuleIndexSource> all = sources();
  for (auto _ : state) {
    // The line callback is die as well, so a line reported during opening stops the run instead of
    // passing as a normal timing.
    auto set = open_search_indexes(all, [](std::string_view line) { die(line); });
    if (!set) die(set.error().message);
    benchmark::DoNotOptimize(set);
    // Left to the end of the loop body, the set would be destroyed with the clock running.
    state.PauseTiming();
    set->reset();  // stopping the pool is not part of opening
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSearchIndexes20)->Unit(benchmark::kMillisecond);

// Bytes handed out per index file name, summed over all modules.
struct ReadTally {
  // Handles from many files share one tally; add takes this lock so that they may be read from
  // several threads.
  std::mutex lock;
  std::map<std::string, std::uint64_t> by_file;
  void add(const std::string& file, std::uint64_t bytes) {
    std::lock_guard guard(lock);
    // A new name starts at 0, and equal names from different modules meet in one entry: 20
    // requests of 500 bytes for meta.json add up to 10'000.
    by_file[file] += bytes;
  }
};

class CountingHandle final : public orvalin::FileHandle {
 public:
  CountingHandle(orvalin::SharedFileHandle inner, std::string file, ReadTally& tally)
      : inner_(std::move(inner)), file_(std::move(file)), tally_(&tally) {}
  std::size_t len() const override { return inner_->len(); }
  std::string fmt() const override { return inner_->fmt(); }
  // Counts the range before reading, so a failed read counts and a range read twice counts twice;
  // from 100 to 164 adds 64. It needs from <= to, since the unsigned difference would wrap.
  orvalin::IoResult<orvalin::OwnedBytes> read_bytes(std::size_t from, std::size_t to) const override {
    tally_->add(file_, to - from);
    return inner_->read_bytes(from, to);
  }
  // Counted when the read is requested, whenever it completes.
  orvalin::DeferredRead read_bytes_async(std::size_t from, std::size_t to) const override {
    tally_->add(file_, to - from);
    return inner_->read_bytes_async(from, to);
  }

 private:
  orvalin::SharedFileHandle inner_;
  std::string file_;
  // Not owned: the tally must outlive every handle and directory that points to it.
  ReadTally* tally_;
};

class CountingDirectory final : public orvalin::Directory {
 public:
  CountingDirectory(std::shared_ptr<const orvalin::Directory> inner, ReadTally& tally)
      : inner_(std::move(inner)), tally_(&tally) {}
  // The clone shares the inner directory and the same tally, so reads made through it are counted
  // too.
  std::unique_ptr<orvalin::Directory> box_clone() const override {
    return std::make_unique<CountingDirectory>(inner_, *tally_);
  }
  std::string fmt() const override { return inner_->fmt(); }
  orvalin::OpenReadResult<orvalin::SharedFileHandle> get_file_handle(const orvalin::Path& path) const override {
    auto handle = inner_->get_file_handle(path);
    if (!handle) return handle;
    return std::make_shared<const CountingHandle>(std::move(*handle), path.native(), *tally_);
  }
  std::expected<void, orvalin::DeleteError> delete_file(const orvalin::Path& path) const override {
    return inner_->delete_file(path);
  }
  orvalin::OpenReadResult<bool> exists(const orvalin::Path& path) const override { return inner_->exists(path); }
  std::expected<orvalin::WriteHandle, orvalin::OpenWriteError> open_write(const orvalin::Path& path) const override {
    return inner_->open_write(path);
  }
  orvalin::OpenReadResult<std::vector<std::uint8_t>> atomic_read(const orvalin::Path& path) const override {
    auto bytes = inner_->atomic_read(path);
    // No range is given here, so the size is known only from the result and a failed read adds
    // nothing, unlike reads through a handle.
    if (bytes) tally_->add(path.native(), bytes->size());
    return bytes;
  }
  orvalin::IoResult<void> atomic_write(const orvalin::Path& path, std::span<const std::uint8_t> bytes) const override {
    return inner_->atomic_write(path, bytes);
  }
  orvalin::IoResult<void> sync_directory() const override { return inner_->sync_directory(); }
  std::expected<orvalin::LockGuard, orvalin::LockError> acquire_lock(const orvalin::LockSpec& lock) const override {
    return inner_->acquire_lock(lock);
  }
  orvalin::EngineResult<orvalin::WatchHandle> watch(orvalin::WatchCallback callback) const override {
    return inner_->watch(std::move(callback));
  }

 private:
  std::shared_ptr<const orvalin::Directory> inner_;
  ReadTally* tally_;
};

// The suffix that names a file's kind ("meta.json", ".term", ".idx", ...).
std::string kind_of(const std::string& file) {
  // The last dot decides, so "a1.b2.idx" gives ".idx". A name without a dot is its own kind, and
  // meta.json stays whole instead of becoming ".json".
  const auto dot = file.rfind('.');
  return dot == std::string::npos || file == "meta.json" ? file : file.substr(dot);
}

// The open path of the program (embedded table, directory, managed directory, metadata, index,
// reader), with the counting directory slid under the managed one. Prints what was asked for.
void BM_BytesReadAtOpen20(benchmark::State& state) {
  std::uint64_t read = 0;
  std::uint64_t stored = 0;
  std::map<std::string, std::uint64_t> by_kind;
  std::map<std::string, std::uint64_t> stored_by_kind;
  for (auto _ : state) {
    // Declared before readers, so it is destroyed after them and the raw pointers held by their
    // handles stay valid.
    ReadTally tally;
    stored = 0;
    stored_by_kind.clear();
    std::vector<orvalin::IndexReader> readers;
    for (const ModuleHandle& module : modules()) {
      auto table = find_embedded_index(module->mapping->bytes());
      // Two cases end here: the lookup failed, or it succeeded and found no index.
      if (!table || !*table) die("no embedded index");
      // The stored sizes must be summed before the table is moved into the directory below.
      for (const auto& [name, range] : **table) {
        stored += range.length;
        stored_by_kind[kind_of(name)] += range.length;
      }
      auto directory = QemDirectory::make(module->path, module->mapping, std::move(**table));
      if (!directory) die(directory.error().message);
      auto counting = std::make_unique<CountingDirectory>(std::make_shared<QemDirectory>(std::move(*directory)), tally);
      auto managed = orvalin::open_managed_directory(std::move(counting));
      if (!managed) die(managed.error().message());
      auto inventory = orvalin::SegmentMetaInventory::create();
      // The metadata is read through the managed directory and the inventory before both are moved
      // into the index.
      auto metas = orvalin::read_index_meta(*managed, *inventory);
      if (!metas) die(metas.error().message());
      orvalin::Index index = orvalin::build_index(std::move(*managed), *metas, std::move(inventory));
      auto reader = orvalin::open_index_reader(index);
      if (!reader) die(reader.error().message());
      // Keeps all the indexes open together until the pass ends.
      readers.push_back(std::move(*reader));
    }
    read = 0;
    by_kind.clear();
    for (const auto& [file, bytes] : tally.by_file) {
      read += bytes;
      by_kind[kind_of(file)] += bytes;
    }
  }
  state.counters["index_bytes"] = static_cast<double>(stored);
  state.counters["bytes_asked_at_open"] = static_cast<double>(read);
  // Goes by stored kinds: one that was not requested prints 0, while a requested kind missing from
  // the tables gets no line but still counts in bytes_asked_at_open.
  for (const auto& [kind, bytes] : stored_by_kind) {
    const auto asked = by_kind.find(kind);
    std::fprintf(stderr, "  %-12s stored %12llu  asked for at open %10llu\n", kind.c_str(),
                 static_cast<unsigned long long>(bytes),
                 static_cast<unsigned long long>(asked == by_kind.end() ? 0 : asked->second));
  }
}
// A fixed count of one keeps the library from calling the function again with more iterations,
// which would print the table each time.
BENCHMARK(BM_BytesReadAtOpen20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tolvaran::bench

BENCHMARK_MAIN();
