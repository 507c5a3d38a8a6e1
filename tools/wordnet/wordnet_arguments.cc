/*
 * Turns the command line into a WordnetArguments or a single error, and holds the help text.
 * Parsing goes over the arguments twice: first for a request for help, which ends it at once, then
 * to set options and collect the plain paths. What the paths mean and which options exclude each
 * other is settled only after the second pass, so options and paths may come in any order.
 */
#include "tools/wordnet/wordnet_arguments.h"

#include <vector>

#include <fmt/format.h>

#include "tools/qem_writer/table_option.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

std::string wordnet_help_text() {
  // This is a format string: its one pair of braces takes kDefaultDictFolder, so a literal brace
  // added to the text has to be doubled.
  return fmt::format(
      "usage: wordnet-build [<wordnet-dict-folder>] <out.qem> [--sign <seed-hex-file>] [--no-index]\n"
      "                     [--index-folder] [--table <name>=<frame>[,<block-bytes>]]...\n"
      "\n"
      "Builds a dictionary module from the WordNet 3.0 database files, then opens and verifies it.\n"
      "The folder defaults to {}.\n"
      "\n"
      "  --sign <seed-hex-file>  sign the module with the Ed25519 seed in the file (64 hex digits)\n"
      "  --no-index              leave the search index (section 11) out\n"
      "  --index-folder          also write the search index into <out stem>.index beside the module\n"
      "  --table <name>=<frame>[,<block-bytes>]\n"
      "                          store one table's blocks as <frame>: raw (cheap to read, larger),\n"
      "                          zstd (level 9) or zstdN (level N); blocks of about <block-bytes>.\n"
      "                          Tables: statements, facts, sources, entity_names, surfaces, id_lists,\n"
      "                          summaries. Default: statements, facts and entity_names raw in blocks\n"
      "                          of 512 bytes, sources zstd1, the others zstd9, in blocks of 4096\n"
      "  --help                  show this text\n",
      kDefaultDictFolder);
}

Result<WordnetArguments> parse_wordnet_arguments(std::span<const std::string_view> arguments) {
  WordnetArguments parsed;
  // Asking for help anywhere builds nothing, whatever else the line holds.
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      parsed.help = true;
      return parsed;
    }
  }
  std::vector<std::string_view> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" counts as an option here and ends as an unknown one, not as a path.
    if (!argument.starts_with("-")) {
      positional.push_back(argument);
    } else if (argument == "--no-index") {
      parsed.index = false;
    } else if (argument == "--index-folder") {
      parsed.index_folder = true;
    } else if (argument == "--sign" || argument == "--table") {
      if (i + 1 == arguments.size()) return fail(fmt::format("{} needs a value", argument));
      // The next argument is the value whatever it looks like, even with a leading dash; advancing
      // i keeps the loop from reading it again as a path.
      const std::string_view value = arguments[++i];
      if (argument == "--sign") {
        if (parsed.seed_file) return fail("--sign is given twice");
        parsed.seed_file = std::string(value);
      } else {
        auto table = writer::parse_table_option(value);
        if (!table) return std::unexpected(table.error());
        // A second --table for the same name replaces the first, while a second --sign is an
        // error; tables not named keep their defaults.
        parsed.tables[table->first] = table->second;
      }
    } else {
      return fail(fmt::format("unknown option {:?}", argument));
    }
  }
  if (positional.empty() || positional.size() > 2) return fail("expected an output file, after an optional folder");
  // With one path it is the output and the folder takes its default; with two, the first is the
  // folder: "dict out.qem" reads from dict and writes out.qem.
  parsed.folder = positional.size() == 2 ? std::filesystem::path(positional[0]) : std::filesystem::path(kDefaultDictFolder);
  parsed.output = positional.back();
  if (!parsed.index && parsed.index_folder) return fail("--index-folder and --no-index exclude each other");
  return parsed;
}

}  // namespace tolvaran::wordnet
