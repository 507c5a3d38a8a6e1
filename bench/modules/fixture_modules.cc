/*
 * Generates module files from seeded pseudo-random facts and keeps them on disk between benchmark
 * runs. The request's sizes and a version number are part of the file or folder name, and a file
 * already there is opened and checked before it is reused. When the check fails, a description is
 * filled in memory, the writer turns it into an image, and the image is stored under that name.
 * Failures end the process with a message, so callers receive a path without an error to handle.
 */
#include "bench/modules/fixture_modules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "src/modules/module_file.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::bench {
namespace {

// Bumped whenever the generated content changes, so stale files are not reused.
constexpr int kFixtureVersion = 2;
constexpr std::uint32_t kFactsPerEntity = 10;

// Statements draw their words from this pool by index, so reordering or editing it changes the
// generated files even when the seeds stay the same.
constexpr std::array<std::string_view, 48> kWords = {
    "the",    "a",      "of",      "and",     "is",     "in",     "may",     "help",    "with",     "root",
    "leaf",   "seed",   "bark",    "oil",     "tea",    "used",   "for",     "mild",    "strong",   "pain",
    "sleep",  "skin",   "cough",   "fever",   "stomach", "calm",  "warm",    "bitter",  "sweet",    "dried",
    "fresh",  "often",  "rarely",  "contains", "eases",  "soothes", "grows",  "near",    "water",    "hills",
    "known",  "widely", "some",    "people",  "report", "effects", "studies", "suggest"};

// A small deterministic generator (splitmix64), so that every run writes the same files.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The result lies in 0 to n - 1, and n must not be zero because it is the divisor.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

// Zero padding to seven digits makes text order equal number order up to 9,999,999: entity 42 is
// "e0000042".
std::string entity_name(std::uint32_t n) { return fmt::format("e{:07}", n); }

// The content depends only on the arguments. The random draws are taken in a fixed order from one
// generator, so adding, removing or moving a draw changes the values that follow it, and
// kFixtureVersion must then be raised.
writer::ModuleDescription fact_description(std::string_view slug, std::uint32_t fact_count, std::uint64_t seed) {
  writer::ModuleDescription description;
  description.metadata = fmt::format(R"({{"module_slug": "{0}", "module_name": "Bench {0}", "built_at": "2026-01-02"}})", slug);
  description.relations = {{"TREATS", {"treats", "helps with"}}, {"CONTAINS", {"contains"}},
                    {"GROWS_IN", {"grows in"}},         {"RELATED_TO", {"is related to"}}};
  description.sources = {{"Field notes", "https://example.org/notes"}, {"Handbook", ""}};
  description.dictionary = writer::DictionaryMode::kTrained;
  // A constant rather than the clock, so that the build time does not differ between runs.
  description.header.build_time = 1767312000;

  // Fewer than ten facts would give zero entities, and the modulo below would divide by zero,
  // hence the minimum of one.
  const std::uint32_t entities = std::max<std::uint32_t>(1, fact_count / kFactsPerEntity);
  // Every fourth entity gets one alias with the same digits: "a0000004" stands for "e0000004".
  for (std::uint32_t e = 0; e < entities; e += 4) description.aliases.emplace_back(fmt::format("a{:07}", e), entity_name(e));

  Random random{seed};
  description.facts.reserve(fact_count);
  for (std::uint32_t i = 0; i < fact_count; ++i) {
    writer::FactDescription fact;
    // Subjects go round in turn, so facts spread evenly: 25 facts make 2 entities, with 13 facts
    // for the first and 12 for the second.
    fact.subject = entity_name(i % entities);
    // About one fact in five keeps its relation and object unset and has only a statement.
    if (random.below(5) != 0) {
      fact.relation = description.relations[random.below(description.relations.size())].name;
      fact.object = entity_name(random.below(entities));
    }
    fact.confidence = random.below(256) / 255.0;
    fact.evidence = static_cast<std::uint8_t>(random.below(4));
    // About half the facts name a source. The second draw is an index into the two sources above,
    // so its bound must follow their number.
    if (random.below(2) == 0) fact.source = random.below(2);
    const std::uint32_t length = 5 + random.below(6);
    for (std::uint32_t w = 0; w < length; ++w) {
      fact.statement += kWords[random.below(kWords.size())];
      fact.statement += ' ';
    }
    fact.statement += '.';
    description.facts.push_back(std::move(fact));
  }
  return description;
}

// Being noreturn, it lets callers use a result right after the failure check. The precision in the
// format is needed because a string_view need not end in a null byte.
[[noreturn]] void give_up(std::string_view what) {
  std::fprintf(stderr, "benchmark fixture: %.*s\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

// True when `path` opens as a module holding `facts` facts and is `size` bytes long (0: any).
bool usable(const std::filesystem::path& path, std::uint64_t facts, std::uint64_t size = 0) {
  std::error_code error;
  // The error_code overload reports a failed lookup as false instead of throwing, so the file is
  // simply built again.
  if (!std::filesystem::exists(path, error)) return false;
  auto module = open_module(path, default_module_key());
  return module && (*module)->fact_count == facts && (size == 0 || (*module)->mapping->bytes().size() == size);
}

void write_module(const std::filesystem::path& path, const writer::ModuleDescription& description) {
  auto built = writer::build_module(description);
  if (!built) give_up(built.error().message);
  if (auto written = write_file_atomically(path, built->image); !written) give_up(written.error().message);
}

}  // namespace

std::filesystem::path fixture_folder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tolvaran-bench";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) give_up(fmt::format("{}: {}", folder.string(), error.message()));
  return folder;
}

std::filesystem::path fact_module(std::uint32_t fact_count) {
  const auto path = fixture_folder() / fmt::format("facts-{}-v{}.qem", fact_count, kFixtureVersion);
  if (!usable(path, fact_count)) write_module(path, fact_description("facts", fact_count, fact_count));
  return path;
}

std::filesystem::path padded_module(std::uint64_t total_bytes) {
  const auto path = fixture_folder() / fmt::format("padded-{}-v{}.qem", total_bytes, kFixtureVersion);
  constexpr std::uint32_t kFacts = 1000;
  if (usable(path, kFacts, total_bytes)) return path;

  writer::ModuleDescription description = fact_description("padded", kFacts, 7);
  auto seed = writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex");
  if (!seed) give_up(seed.error().message);
  // Set before the bare build, so that both builds differ only in the search index and their sizes
  // can be compared.
  description.signing_seed = *seed;
  // Size the padding from a build without it, then correct by what the first padded build
  // missed (the index's directory entry and any alignment the writer adds).
  auto bare = writer::build_module(description);
  if (!bare) give_up(bare.error().message);
  // Checked before the unsigned subtraction below, which would otherwise wrap to a huge padding
  // size.
  if (bare->image.size() >= total_bytes) give_up("padded module smaller than its content");
  std::uint64_t padding_size = total_bytes - bare->image.size();
  // The first attempt measures the overhead and the second corrects for it. With a total of
  // 100,000,000 and a bare size of 60,000, the padding starts at 99,940,000; if that build comes
  // to 100,000,064 bytes, the next padding is 99,939,936. Nothing is written unless the size
  // matches exactly.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<std::uint8_t> padding(padding_size);
    Random random{11};
    // Fills whole groups of eight bytes, low byte first; up to seven bytes at the end stay zero.
    for (std::size_t i = 0; i + 8 <= padding.size(); i += 8) {
      const std::uint64_t v = random.next();
      for (int b = 0; b < 8; ++b) padding[i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    description.search_index = std::move(padding);
    auto built = writer::build_module(description);
    if (!built) give_up(built.error().message);
    if (built->image.size() == total_bytes) {
      if (auto written = write_file_atomically(path, built->image); !written) give_up(written.error().message);
      break;
    }
    padding_size = padding_size + total_bytes - built->image.size();
  }
  // Also catches the case where neither attempt reached the size, since no usable file exists
  // then.
  if (!usable(path, kFacts, total_bytes)) give_up("padded module has the wrong size");
  return path;
}

std::filesystem::path module_folder(std::uint32_t module_count, std::uint32_t facts_each) {
  const auto folder = fixture_folder() / fmt::format("folder-{}x{}-v{}", module_count, facts_each, kFixtureVersion);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) give_up(fmt::format("{}: {}", folder.string(), error.message()));
  for (std::uint32_t m = 0; m < module_count; ++m) {
    const auto path = folder / fmt::format("m{:02}.qem", m);
    // Each module has its own seed as well as its own slug, so the facts differ between modules.
    // Only files that fail the check are rebuilt.
    if (!usable(path, facts_each)) write_module(path, fact_description(fmt::format("m{:02}", m), facts_each, 100 + m));
  }
  return folder;
}

std::filesystem::path indexed_module_copies(std::uint32_t copies, std::uint32_t facts) {
  const auto folder = fixture_folder() / fmt::format("indexed-{}x{}-v{}", copies, facts, kFixtureVersion);
  const auto original = folder / "original.qem.tmp";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) give_up(fmt::format("{}: {}", folder.string(), error.message()));
  for (std::uint32_t c = 0; c < copies; ++c) {
    const auto path = folder / fmt::format("c{:02}.qem", c);
    if (usable(path, facts)) continue;
    // The original is built at most once per call, and only when a copy is needed, so a complete
    // folder costs no build.
    if (!std::filesystem::exists(original, error)) {
      writer::ModuleDescription description = fact_description("indexed", facts, 5);
      description.index_facts = true;
      write_module(original, description);
    }
    // An unusable file may already stand at this path; without overwrite_existing the copy would
    // fail on it.
    std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing, error);
    if (error) give_up(fmt::format("{}: {}", path.string(), error.message()));
  }
  return folder;
}

}  // namespace tolvaran::bench
