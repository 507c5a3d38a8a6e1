#pragma once
// The command line of wordnet-build: the dictionary folder, the output file and the options.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "tools/qem_writer/table_storage.h"

namespace tolvaran::wordnet {

struct WordnetArguments {
  bool help = false;  // --help: print the help text and build nothing
  std::filesystem::path folder;  // defaults to kDefaultDictFolder
  std::filesystem::path output;
  std::optional<std::string> seed_file;  // --sign
  bool index = true;                     // --no-index leaves the search index out
  bool index_folder = false;             // --index-folder also writes <stem>.index beside the module
  // default_table_storage() with each --table applied over it.
  writer::TableStorageMap tables = writer::default_table_storage();
};

// `arguments` excludes the program name.
Result<WordnetArguments> parse_wordnet_arguments(std::span<const std::string_view> arguments);

// What --help prints, also shown after a command-line error.
std::string wordnet_help_text();

}  // namespace tolvaran::wordnet
