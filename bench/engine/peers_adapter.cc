// Lets any harness drive our engine over a line protocol.
//
//   peers_adapter build CORPUS_TSV INDEX_DIR
//     Indexes the last column of a tab-separated file (one header line, then one document a
//     line whose first column is its id) into INDEX_DIR, which is made when missing and must
//     otherwise be empty, with the index kit's writer; exits 0.
//   peers_adapter query INDEX_DIR
//     Opens the index and prints "ready <engine and settings>"; then, for each input line
//     "k<TAB>query text", prints "<nanoseconds><TAB><id> <id> …": at most k distinct ids, best
//     first, timed from the raw text to the ids. One line out per line in, flushed, in order,
//     on one thread, until the input ends.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/files.h"
#include "base/text/lines.h"
#include "bench/engine/peers/engine_arm.h"

namespace tolvaran::bench {
namespace {

// More than any one query can ask for; a larger k is refused rather than allocated.
constexpr std::uint64_t kMaxK = 1'000'000;

Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  std::uint64_t value = 0;
  if (text.empty() || text.size() > 19) return fail(fmt::format("{} {:?} is not a number", what, text));
  for (const char c : text) {
    if (c < '0' || c > '9') return fail(fmt::format("{} {:?} is not a number", what, text));
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

Result<std::vector<GlossDocument>> read_corpus(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::vector<GlossDocument> documents;
  auto read = for_each_text_line(text, [&](std::string_view line, std::size_t line_number) -> Result<void> {
    if (line_number == 1 || line.empty()) return {};  // the header
    const std::size_t first_tab = line.find('\t');
    if (first_tab == std::string_view::npos) {
      return fail(fmt::format("{}:{}: the line has no tab", path.string(), line_number));
    }
    auto id = parse_number(line.substr(0, first_tab), "the id");
    if (!id) return fail(fmt::format("{}:{}: {}", path.string(), line_number, id.error().message));
    documents.push_back({*id, std::string(line.substr(line.rfind('\t') + 1))});
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return documents;
}

Result<void> build(const std::filesystem::path& corpus, const std::filesystem::path& folder) {
  auto documents = read_corpus(corpus);
  if (!documents) return std::unexpected(documents.error());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail(fmt::format("{}: {}", folder.string(), error.message()));
  return write_gloss_index(*documents, folder);
}

Result<void> query(const std::filesystem::path& folder) {
  auto arm = open_engine_arm(folder);
  if (!arm) return std::unexpected(arm.error());
  fmt::print("ready {}\n", (*arm)->settings());
  std::fflush(stdout);
  std::string line;
  std::size_t line_number = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return fail(fmt::format("input line {}: expected k, a tab and the query", line_number));
    auto k = parse_number(std::string_view(line).substr(0, tab), "k");
    if (!k) return fail(fmt::format("input line {}: {}", line_number, k.error().message));
    if (*k > kMaxK) return fail(fmt::format("input line {}: k {} is above {}", line_number, *k, kMaxK));
    const auto start = std::chrono::steady_clock::now();
    auto ids = (*arm)->search(std::string_view(line).substr(tab + 1), *k);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!ids) return fail(fmt::format("input line {}: {}", line_number, ids.error().message));
    std::string line_out = fmt::format("{}\t", std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    for (std::size_t i = 0; i < ids->size(); ++i) fmt::format_to(std::back_inserter(line_out), "{}{}", i ? " " : "", (*ids)[i].id);
    fmt::print("{}\n", line_out);
    std::fflush(stdout);
  }
  return {};
}

constexpr const char* kUsage =
    "usage: peers_adapter build CORPUS_TSV INDEX_DIR\n"
    "       peers_adapter query INDEX_DIR\n";

}  // namespace
}  // namespace tolvaran::bench

int main(int argc, char** argv) {
  using namespace tolvaran::bench;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  tolvaran::Result<void> done;
  if (args.size() == 3 && args[0] == "build") {
    done = build(args[1], args[2]);
  } else if (args.size() == 2 && args[0] == "query") {
    done = query(args[1]);
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!done) {
    std::fprintf(stderr, "error: %s\n", done.error().message.c_str());
    return 1;
  }
  return 0;
}
