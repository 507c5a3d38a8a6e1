// Every fuzz target replays its seeds and every saved crasher, so that a mended crash stays
// mended; the sanitizers of the test build watch the runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/seed_corpus.h"

namespace tolvaran::fuzz {
namespace {

const std::filesystem::path kCrashers = TOLVARAN_FUZZ_CRASHERS_DIR;

// Binary mode keeps the bytes as saved. A file that cannot be opened gives an empty vector, which
// is replayed as an empty input.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, SeedsOfEveryTarget) {
  const auto corpus = make_seed_corpus();
  for (const FuzzTarget& target : fuzz_targets()) {
    SCOPED_TRACE(std::string(target.name));
    const auto seeds = corpus.find(std::string(target.name));
    // The corpus helpers skip a writer that fails, so a target left without seeds is first noticed
    // here.
    ASSERT_NE(seeds, corpus.end());
    ASSERT_FALSE(seeds->second.empty());
    for (const auto& seed : seeds->second) target.entry(seed);
  }
}

TEST(FuzzReplay, SavedCrashersOfEveryTarget) {
  std::set<std::string> names;
  for (const FuzzTarget& target : fuzz_targets()) names.emplace(target.name);
  // Iterating over a folder that does not exist would throw, so its absence skips the test
  // instead.
  if (!std::filesystem::exists(kCrashers)) GTEST_SKIP() << "no crashers saved";
  for (const auto& folder : std::filesystem::directory_iterator(kCrashers)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    // This also makes the search below sure to find a target, so the pointer is not null when it
    // is called.
    ASSERT_TRUE(names.contains(name)) << "crashers of an unknown target: " << name;
    const FuzzTarget* target = nullptr;
    for (const FuzzTarget& candidate : fuzz_targets()) {
      if (candidate.name == name) target = &candidate;
    }
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      SCOPED_TRACE(file.path().string());
      // The temporary vector lives until the call returns, which keeps the target's span valid
      // throughout.
      target->entry(read_file(file.path()));
    }
  }
}

}  // namespace
}  // namespace tolvaran::fuzz
