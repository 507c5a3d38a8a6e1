// qem-build <description.json> <out.qem> [--sign <seed-hex-file>] [--key <hex>] [--context <text>]
//           [--no-index] [--index-folder]
// Builds a module file from a JSON description (see tools/qem_writer/description_json.h).
#include <cstdio>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "tools/qem_writer/build_arguments.h"
#include "tools/qem_writer/description_json.h"
#include "tools/qem_writer/fact_index.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"

namespace {

// Returns the exit code 1, so that main can print and leave in one statement.
int report(std::string_view message) {
  fmt::print(stderr, "qem-build: {}\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvaran;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  auto parsed = writer::parse_build_arguments(arguments);
  if (!parsed) {
    // Bad arguments send the help to stderr with exit code 1, while a request for help prints it
    // to stdout and exits with 0.
    fmt::print(stderr, "qem-build: {}\n{}", parsed.error().message, writer::build_help_text());
    return 1;
  }
  if (parsed->help) {
    fmt::print("{}", writer::build_help_text());
    return 0;
  }

  auto description = writer::load_module_description(parsed->description_path);
  if (!description) return report(description.error().message);
  // The seed has to be in the description before build_module gets it. Without a seed file, a seed
  // that came with the description stays.
  if (parsed->seed_file) {
    auto seed = writer::read_seed_file(*parsed->seed_file);
    if (!seed) return report(seed.error().message);
    description->signing_seed = *seed;
  }
  // A description that supplies its own section 11 keeps it.
  description->index_facts = parsed->index;
  auto built = writer::build_module(*description, parsed->key);
  if (!built) return report(built.error().message);
  // The module is written before the index folder, so a failure in the folder step returns 1 with
  // the module file already in place.
  if (auto written = write_file_atomically(parsed->output_path, built->image); !written) {
    return report(written.error().message);
  }
  // Asking for the folder is not enough: when the build gave no index, this step is skipped
  // without a message.
  if (parsed->index_folder && built->index) {
    const auto folder = writer::index_folder_for(parsed->output_path);
    if (auto written = writer::write_index_folder(folder, *built->index); !written) return report(written.error().message);
  }
  fmt::print("{}: {} bytes, {} facts, {} entities{}{}\n", parsed->output_path, built->image.size(),
             description->facts.size(), built->entity_ids.size(), built->index ? ", indexed" : "",
             description->signing_seed ? ", signed" : "");
  return 0;
}
