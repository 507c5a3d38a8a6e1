// Our engine beside Xapian and SQLite FTS5 in one run, on the WordNet glosses: each engine
// indexes the same documents, answers the same 1,000 queries once to warm up and then again
// under the clock, on one thread, for the best 10 and the best 100; the figures are the mean,
// median and 99th percentile per engine and k, and how far each peer's best 10 agree with ours.
//
//   bench_engine_side_by_side [--wordnet FOLDER] [--queries N] [--seed S] [--peers yes|no]
//                             [--hits FILE] [--clock wall|cpu]
//
// --peers no times our engine alone; --hits writes our lists, one line per query and k with
// each id and the exact bits of its score, so that two builds' results can be compared byte
// for byte. --clock cpu times each query by the process's processor time (microsecond steps)
// instead of the wall clock: on a shared core, time spent waiting for it does not count.
#include <fmt/format.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/files.h"
#include "bench/engine/peers/engine_arm.h"
#include "bench/engine/peers/fts5_peer.h"
#include "bench/engine/peers/gloss_corpus.h"
#include "bench/engine/peers/gloss_queries.h"
#include "bench/engine/peers/latency_figures.h"
#include "bench/engine/peers/xapian_peer.h"

namespace tolvaran::bench {
namespace {

constexpr std::uint64_t kQuerySeed = 0x91055e5;
constexpr std::size_t kCutoffs[] = {10, 100};

struct Options {
  std::filesystem::path wordnet = "/usr/share/wordnet";
  std::size_t queries = 1000;
  std::uint64_t seed = kQuerySeed;
  bool peers = true;
  std::filesystem::path hits;  // empty: no hit file
  bool cpu_clock = false;
};

// A scratch folder for the on-disk indexes, removed at the end of the run.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() /
              fmt::format("tolvaran-side-by-side-{:016x}", std::random_device{}() * 0x9e3779b97f4a7c15ULL)) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ArmRun {
  std::unique_ptr<SearchArm> arm;
  double build_seconds = 0;
  // Per cutoff: the time and the ids of each query.
  std::vector<std::vector<std::uint64_t>> nanoseconds;
  std::vector<std::vector<std::vector<ScoredId>>> ids;
};

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uint64_t cpu_nanoseconds() {
  return static_cast<std::uint64_t>(std::clock()) * (1'000'000'000ULL / CLOCKS_PER_SEC);
}

Result<void> run_arm(ArmRun& run, const std::vector<std::string>& queries, bool cpu_clock) {
  for (const std::string& query : queries) {  // warm-up, untimed
    if (auto hits = run.arm->search(query, kCutoffs[std::size(kCutoffs) - 1]); !hits) {
      return std::unexpected(hits.error());
    }
  }
  for (const std::size_t k : kCutoffs) {
    auto& times = run.nanoseconds.emplace_back();
    auto& lists = run.ids.emplace_back();
    for (const std::string& query : queries) {
      const auto start = Clock::now();
      const std::uint64_t cpu_start = cpu_clock ? cpu_nanoseconds() : 0;
      auto hits = run.arm->search(query, k);
      const auto elapsed = Clock::now() - start;
      const std::uint64_t cpu_elapsed = cpu_clock ? cpu_nanoseconds() - cpu_start : 0;
      if (!hits) return std::unexpected(hits.error());
      times.push_back(cpu_clock ? cpu_elapsed
                                : static_cast<std::uint64_t>(
                                      std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
      lists.push_back(std::move(*hits));
    }
  }
  return {};
}

// One line per cutoff and query: "k query: id/score-bits ...", the score as the bits of the
// float our engine computed (the arm widens it to double without change).
Result<void> write_hits(const std::filesystem::path& path, const ArmRun& run) {
  std::string text;
  for (std::size_t c = 0; c < std::size(kCutoffs); ++c) {
    for (std::size_t q = 0; q < run.ids[c].size(); ++q) {
      text += fmt::format("{} {}:", kCutoffs[c], q);
      for (const ScoredId& hit : run.ids[c][q]) {
        text += fmt::format(" {}/{:08x}", hit.id, std::bit_cast<std::uint32_t>(static_cast<float>(hit.score)));
      }
      text += '\n';
    }
  }
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--benchmark_")) continue;  // the bench script's filter is not ours
    if (i + 1 >= argc) return fail(fmt::format("{} needs a value", arg));
    const std::string value = argv[++i];
    if (arg == "--wordnet") {
      options.wordnet = value;
    } else if (arg == "--peers") {
      if (value != "yes" && value != "no") return fail(fmt::format("--peers {:?} is neither yes nor no", value));
      options.peers = value == "yes";
    } else if (arg == "--clock") {
      if (value != "wall" && value != "cpu") return fail(fmt::format("--clock {:?} is neither wall nor cpu", value));
      options.cpu_clock = value == "cpu";
    } else if (arg == "--hits") {
      options.hits = value;
    } else if (arg == "--queries" || arg == "--seed") {
      char* end = nullptr;
      const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0') return fail(fmt::format("{} {:?} is not a number", arg, value));
      (arg == "--queries" ? options.queries : options.seed) = number;
    } else {
      return fail(fmt::format("unknown option {}", arg));
    }
  }
  return options;
}

Result<void> run(const Options& options) {
  auto glosses = load_glosses(options.wordnet);
  if (!glosses) return std::unexpected(glosses.error());
  const auto queries = gloss_queries(*glosses, options.queries, options.seed);
  fmt::print("corpus: {} glosses; {} queries (seed {:#x}); one thread, warm; k1 1.2, b 0.75\n", glosses->size(),
             queries.size(), options.seed);

  ScratchFolder scratch;
  std::vector<ArmRun> runs;
  {
    const auto start = Clock::now();
    std::vector<GlossDocument> documents;
    for (std::size_t i = 0; i < glosses->size(); ++i) documents.push_back({i + 1, (*glosses)[i]});
    const auto folder = scratch.path() / "orvalin";
    std::filesystem::create_directories(folder);
    if (auto written = write_gloss_index(documents, folder); !written) return std::unexpected(written.error());
    auto arm = open_engine_arm(folder);
    if (!arm) return std::unexpected(arm.error());
    runs.push_back({std::move(*arm), seconds_since(start), {}, {}});
  }
  if (options.peers) {
    {
      const auto start = Clock::now();
      auto arm = build_xapian_peer(*glosses, scratch.path() / "xapian");
      if (!arm) return std::unexpected(arm.error());
      runs.push_back({std::move(*arm), seconds_since(start), {}, {}});
    }
    const auto start = Clock::now();
    auto arm = build_fts5_peer(*glosses);
    if (!arm) return std::unexpected(arm.error());
    runs.push_back({std::move(*arm), seconds_since(start), {}, {}});
  }

  for (ArmRun& arm_run : runs) {
    fmt::print("{}: {} (indexed in {:.1f} s)\n", arm_run.arm->name(), arm_run.arm->settings(), arm_run.build_seconds);
    if (auto ran = run_arm(arm_run, queries, options.cpu_clock); !ran) {
      return fail(fmt::format("{}: {}", arm_run.arm->name(), ran.error().message));
    }
  }

  fmt::print("\n{:<8} {:>4} {:>10} {:>10} {:>10}\n", "engine", "k", "mean ms", "median ms", "p99 ms");
  for (std::size_t c = 0; c < std::size(kCutoffs); ++c) {
    for (const ArmRun& arm_run : runs) {
      const LatencyFigures figures = latency_figures(arm_run.nanoseconds[c]);
      fmt::print("{:<8} {:>4} {:>10.4f} {:>10.4f} {:>10.4f}\n", arm_run.arm->name(), kCutoffs[c], figures.mean_ms,
                 figures.median_ms, figures.p99_ms);
    }
  }
  if (!options.hits.empty()) {
    if (auto written = write_hits(options.hits, runs[0]); !written) return written;
  }
  if (runs.size() == 1) return {};
  // The top-10 lists, and the top-100 lists that show what ties with a 10th hit.
  fmt::print("\n");
  const std::size_t top_100 = std::size(kCutoffs) - 1;
  for (std::size_t i = 1; i < runs.size(); ++i) {
    fmt::print("top-10 overlap, {} with {}: {:.3f} ({:.3f} when docs that tie with our 10th count as ours)\n",
               runs[0].arm->name(), runs[i].arm->name(), mean_overlap(runs[0].ids[0], runs[i].ids[0], 10),
               mean_overlap(runs[0].ids[top_100], runs[i].ids[top_100], 10, true));
  }
  if (runs.size() == 3) {
    fmt::print("top-10 overlap, {} with {}: {:.3f}\n", runs[1].arm->name(), runs[2].arm->name(),
               mean_overlap(runs[1].ids[0], runs[2].ids[0], 10));
  }
  const LatencyFigures ours = latency_figures(runs[0].nanoseconds[0]);
  const LatencyFigures xapian = latency_figures(runs[1].nanoseconds[0]);
  fmt::print("top-10 mean, ours over Xapian's: {:.3f} (goal: at most 0.5, and under 0.15 ms)\n",
             ours.mean_ms / xapian.mean_ms);
  return {};
}

}  // namespace
}  // namespace tolvaran::bench

int main(int argc, char** argv) {
  auto options = tolvaran::bench::parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "error: %s\n", options.error().message.c_str());
    return 2;
  }
  if (auto ran = tolvaran::bench::run(*options); !ran) {
    std::fprintf(stderr, "error: %s\n", ran.error().message.c_str());
    return 1;
  }
  return 0;
}
