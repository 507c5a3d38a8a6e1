#pragma once
// The command line of qem-build: the description, the output file and the options.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "src/modules/module_key.h"

namespace tolvaran::writer {

struct BuildArguments {
  bool help = false;  // --help: print the help text and build nothing
  std::string description_path;
  std::string output_path;
  std::optional<std::string> seed_file;  // --sign
  bool index = true;          // --no-index leaves the search index out
  bool index_folder = false;  // --index-folder also writes <stem>.index beside the module
  // --key and --context replace the built-in constant and context one by one.
  ModuleKey key = default_module_key();
};

// `arguments` excludes the program name. Errors never show the key or the context given.
Result<BuildArguments> parse_build_arguments(std::span<const std::string_view> arguments);

// What --help prints, also shown after a command-line error.
std::string_view build_help_text();

}  // namespace tolvaran::writer
