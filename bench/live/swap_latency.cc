// Request latency while the live module set is replaced, as a module install or re-check does:
// two request threads answer questions from the handle they copy, pausing 20 ms between
// questions (so that a swap often finds no request holding the old set), while another thread
// loads a new set and swaps it in. Prints the latency of requests begun during a swap, and their
// wait for the handle, beside the other requests. Run by hand on a Release build:
//   live_swap_latency [MODULE_FOLDER] [SWAPS]
// (home/ of the source tree by default, where scripts/run builds the demo and WordNet modules).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "src/answer/answer_question.h"
#include "src/live/live_modules.h"
#include "src/updates/module_recheck.h"

namespace tolvaran::bench {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kQuestions = {
    "What is a dog?", "What are the parts of a tree?", "What is the opposite of hot?", "What is tea?",
    "Tell me about iron", "What is a violin?", "Does ginger help with nausea?", "What causes rain?"};

struct Request {
  Clock::time_point start, end;
  double handle_wait_ms = 0;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

std::shared_ptr<const KnowledgeBase> load(const std::filesystem::path& folder) {
  auto loaded = reload_modules(folder, {}, default_module_key());
  if (!loaded || loaded->modules.empty()) {
    std::fprintf(stderr, "no modules in %s\n", folder.c_str());
    std::exit(1);
  }
  return std::make_shared<const KnowledgeBase>(std::move(*loaded));
}

int run(const std::filesystem::path& folder, int swaps) {
  LiveModules live;
  live.knowledge = load(folder);
  std::atomic<bool> done{false};
  std::mutex recorded_lock;
  std::vector<Request> requests;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> swap_times;

  std::vector<std::thread> askers;
  for (int t = 0; t < 2; ++t)
    askers.emplace_back([&, t] {
      std::vector<Request> mine;
      for (std::size_t i = static_cast<std::size_t>(t); !done; ++i) {
        Request request;
        request.start = Clock::now();
        std::shared_ptr<const KnowledgeBase> snapshot = live.snapshot();
        request.handle_wait_ms = ms(Clock::now() - request.start);
        (void)answer_question(*snapshot, kQuestions[i % kQuestions.size()], 12, 5);
        snapshot.reset();
        request.end = Clock::now();
        mine.push_back(request);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      std::lock_guard guard(recorded_lock);
      requests.insert(requests.end(), mine.begin(), mine.end());
    });

  for (int s = 0; s < swaps; ++s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the requests warm the live set's caches
    auto next = load(folder);
    const auto start = Clock::now();
    live.replace_knowledge(std::move(next));
    swap_times.emplace_back(start, Clock::now());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  done = true;
  for (auto& asker : askers) asker.join();

  // A request that began while a swap was under way is the one a swap can hold up.
  std::vector<double> during, apart, waits_during;
  for (const Request& request : requests) {
    const bool began_during = std::any_of(swap_times.begin(), swap_times.end(), [&](const auto& swap) {
      return swap.first <= request.start && request.start < swap.second;
    });
    (began_during ? during : apart).push_back(ms(request.end - request.start));
    if (began_during) waits_during.push_back(request.handle_wait_ms);
  }
  std::vector<double> swap_ms;
  for (const auto& [start, end] : swap_times) swap_ms.push_back(ms(end - start));
  fmt::print("{} swaps: replace_knowledge median {:.2f} ms, longest {:.2f} ms\n", swaps, percentile(swap_ms, 0.5),
             percentile(swap_ms, 1.0));
  fmt::print("requests begun during a swap: {}; latency median {:.2f} ms, longest {:.2f} ms; "
             "wait for the handle median {:.3f} ms, longest {:.3f} ms\n",
             during.size(), percentile(during, 0.5), percentile(during, 1.0), percentile(waits_during, 0.5),
             percentile(waits_during, 1.0));
  fmt::print("other requests: {}; latency median {:.2f} ms, 99th percentile {:.2f} ms\n", apart.size(),
             percentile(apart, 0.5), percentile(apart, 0.99));
  return 0;
}

}  // namespace
}  // namespace tolvaran::bench

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : TOLVARAN_SOURCE_DIR "/home";
  return tolvaran::bench::run(folder, argc > 2 ? std::atoi(argv[2]) : 20);
}
