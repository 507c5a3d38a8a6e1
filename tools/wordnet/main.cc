// wordnet-build [<wordnet-dict-folder>] <out.qem> [--sign <seed-hex-file>] [--no-index] [--index-folder]
//               [--table <name>=<frame>[,<block-bytes>]]... (wordnet_arguments.h)
// Builds a knowledge module from the WordNet database files (Debian's wordnet-base installs
// them in /usr/share/wordnet), then opens and verifies the written file.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/platform/console.h"
#include "base/platform/files.h"
#include "src/modules/module_file.h"
#include "src/modules/module_key.h"
#include "src/modules/module_verify.h"
#include "tools/qem_writer/fact_index.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"
#include "tools/wordnet/build_progress.h"
#include "tools/wordnet/wordnet_arguments.h"
#include "tools/wordnet/wordnet_files.h"
#include "tools/wordnet/wordnet_module.h"

namespace {

// Returns 1 so that a caller can print the message and leave main with the failing exit code in
// one statement.
int report(std::string_view message) {
  fmt::print(stderr, "wordnet-build: {}\n", message);
  return 1;
}

// Formats in UTC, so the result does not depend on the machine's time zone: 0 gives
// "1970-01-01T00:00:00Z", 20 characters that fit the buffer with their terminator.
std::string iso_time(std::time_t seconds) {
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvaran;
  using Clock = std::chrono::steady_clock;
  // A steady clock keeps the reported duration right even when the system time is changed during
  // the build.
  const auto started = Clock::now();

  // The views point into argv, which outlives them; the program's own name is left out.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  auto parsed = wordnet::parse_wordnet_arguments(arguments);
  if (!parsed) {
    fmt::print(stderr, "wordnet-build: {}\n{}", parsed.error().message, wordnet::wordnet_help_text());
    return 1;
  }
  // Help that was asked for goes to standard output with exit code 0, while after a bad argument
  // the same text goes to standard error with 1.
  if (parsed->help) {
    fmt::print("{}", wordnet::wordnet_help_text());
    return 0;
  }
  const std::filesystem::path& folder = parsed->folder;
  const std::filesystem::path& out = parsed->output;

  wordnet::BuildProgress progress(standard_error_is_console());
  // A failure ends the progress line first so that its message stands on a line of its own.
  const auto fail = [&](std::string_view message) {
    progress.abandon();
    return report(message);
  };
  progress.stage("reading the WordNet files", 15);
  auto dictionary = wordnet::load_dictionary(folder);
  if (!dictionary) return fail(dictionary.error().message);
  progress.stage("assembling the facts", 35);
  // The clock is read once, so that the number and the text given to the module name the same
  // second.
  const std::time_t now = std::time(nullptr);
  auto description = wordnet::make_module_description(*dictionary, {static_cast<std::uint64_t>(now), iso_time(now)});
  if (!description) return fail(description.error().message);
  // These choices, and the seed below, must be set before build_module, which takes the whole
  // description.
  description->dictionary = writer::DictionaryMode::kTrained;
  description->index_facts = parsed->index;
  description->tables = parsed->tables;
  if (parsed->seed_file) {
    auto seed = writer::read_seed_file(*parsed->seed_file);
    if (!seed) return fail(seed.error().message);
    description->signing_seed = *seed;
  }
  progress.stage("compressing the tables", 85);
  // The image is built in memory first, so a failure up to here returns before the output path is
  // written.
  auto built = writer::build_module(*description);
  if (!built) return fail(built.error().message);
  progress.stage("writing the module", 90);
  if (auto written = write_file_atomically(out, built->image); !written) return fail(written.error().message);
  // Needs both the option and an index in the build result; otherwise the step is passed over
  // without a message. A failure here returns 1 with the module already written.
  if (parsed->index_folder && built->index) {
    if (auto written = writer::write_index_folder(writer::index_folder_for(out), *built->index); !written) {
      return fail(written.error().message);
    }
  }

  progress.stage("verifying the module", 100);
  // Opens the file by its path rather than checking built->image, so that the check covers what
  // was really stored.
  auto module = open_module(out, default_module_key());
  if (!module) return fail(fmt::format("the written module does not open: {}", module.error().message));
  const ModuleSignatureStatus status = verify_module_file(**module);
  progress.finish();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  fmt::print("{}: {} bytes{}, {} entities, {} facts, {} sources, {} summaries, {} surfaces, {} ({:.1f} s)\n",
             out.string(), built->image.size(), built->index ? " with its search index" : "", (*module)->entity_count, (*module)->fact_count,
             (*module)->source_count, description->summaries.size(), description->aliases.size(), signature_status_text(status),
             seconds);
  // The summary is printed whatever the status; only these two make the exit code 1, and the
  // written file stays in place even then.
  const bool damaged = status == ModuleSignatureStatus::kModifiedOrDamaged || status == ModuleSignatureStatus::kUnchecked;
  return damaged ? 1 : 0;
}
