// qem-build <description.json> <out.qem> [--sign <seed-hex-file>]
// Builds a module file from a JSON description (see tools/qem_writer/description_json.h).
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"
#include "tools/qem_writer/description_json.h"

namespace {

int usage() {
  fmt::print(stderr, "usage: qem-build <description.json> <out.qem> [--sign <seed-hex-file>]\n");
  return 1;
}

int report(std::string_view message) {
  fmt::print(stderr, "qem-build: {}\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvaran;
  if (argc != 3 && !(argc == 5 && std::string_view(argv[3]) == "--sign")) return usage();

  auto description = writer::load_module_description(argv[1]);
  if (!description) return report(description.error().message);
  if (argc == 5) {
    auto seed = writer::read_seed_file(argv[4]);
    if (!seed) return report(seed.error().message);
    description->signing_seed = *seed;
  }
  auto built = writer::build_module(*description);
  if (!built) return report(built.error().message);
  if (auto written = write_file_atomically(argv[2], built->image); !written) return report(written.error().message);
  fmt::print("{}: {} bytes, {} facts, {} entities{}\n", argv[2], built->image.size(), description->facts.size(),
             built->entity_ids.size(), description->signing_seed ? ", signed" : "");
  return 0;
}
