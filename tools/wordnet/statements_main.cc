// wordnet-statements [<wordnet-dict-folder>]
// Prints the statement of every fact that wordnet-build would write for the WordNet database
// files, one a line in module order, so that a change to the sentence rules can be read as a
// diff of two runs.
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "tools/wordnet/wordnet_files.h"
#include "tools/wordnet/wordnet_module.h"

int main(int argc, char** argv) {
  using namespace tolvaran;
  if (argc > 2 || (argc == 2 && std::string_view(argv[1]).starts_with('-'))) {
    fmt::print(stderr, "usage: wordnet-statements [<wordnet-dict-folder>]\n");
    return 2;
  }
  const std::filesystem::path folder = argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(wordnet::kDefaultDictFolder);
  auto dictionary = wordnet::load_dictionary(folder);
  if (!dictionary) {
    fmt::print(stderr, "wordnet-statements: {}\n", dictionary.error().message);
    return 1;
  }
  auto description = wordnet::make_module_description(*dictionary, {});
  if (!description) {
    fmt::print(stderr, "wordnet-statements: {}\n", description.error().message);
    return 1;
  }
  for (const writer::FactDescription& fact : description->facts) fmt::print("{}\n", fact.statement);
  return 0;
}
