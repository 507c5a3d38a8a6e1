/*
 * Turns the command-line words into a BuildArguments in a single left-to-right pass, with the help
 * text kept beside it. Options change the defaults already held by the result, and other words are
 * collected as paths. Rules that concern the whole line, the number of paths and the options that
 * exclude each other, are checked after the loop, so the order of the words does not matter to
 * them.
 */
#include "tools/qem_writer/build_arguments.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/text/hex.h"

namespace tolvaran::writer {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would pass the
// test.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string_view build_help_text() {
  return "usage: qem-build <description.json> <out.qem> [--sign <seed-hex-file>] [--key <hex>] [--context <text>]\n"
         "                 [--no-index] [--index-folder]\n"
         "\n"
         "Builds a module file from a JSON description.\n"
         "\n"
         "  --sign <seed-hex-file>  sign the module with the Ed25519 seed in the file (64 hex digits)\n"
         "  --key <hex>             module key constant, 64 hex digits (the module_key setting);\n"
         "                          default: the built-in constant\n"
         "  --context <text>        module key context, 13 ASCII characters (the module_key_context\n"
         "                          setting); default: the built-in context\n"
         "  --no-index              leave the search index (section 11) out\n"
         "  --index-folder          also write the search index into <out stem>.index beside the module\n"
         "  --help                  show this text\n"
         "\n"
         "A module built with --key or --context opens only where the program has the same settings.\n"
         "Statements, facts and entity names are stored in raw zstd frames of about 512 bytes, which\n"
         "cost a copy to read; sources at zstd level 1; the other tables at \"compression_level\" (9) in\n"
         "blocks of \"blocks\".\"target_bytes\" (4096). The description's \"tables\" member chooses\n"
         "otherwise, e.g. \"tables\": {\"facts\": {\"frame\": \"zstd\", \"level\": 9, \"block_bytes\": 4096}}.\n"
         "A fact's confidence (0 to 1) is stored as one byte, round(confidence x 255) computed in\n"
         "double precision with halves rounded away from zero: 0.1 gives 26, 0.5 gives 128.\n";
}

Result<BuildArguments> parse_build_arguments(std::span<const std::string_view> arguments) {
  BuildArguments parsed;
  std::vector<std::string_view> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Returning here skips the path count, so both paths may be empty when help is set. An error
      // in an earlier word is still reported first.
      parsed.help = true;
      return parsed;
    }
    // Only a double dash marks an option, so apart from -h a word with a single dash counts as a
    // path.
    if (!argument.starts_with("--")) {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--no-index") {
      parsed.index = false;
      continue;
    }
    if (argument == "--index-folder") {
      parsed.index_folder = true;
      continue;
    }
    if (argument != "--sign" && argument != "--key" && argument != "--context") {
      return fail(fmt::format("unknown option {:?}", argument));
    }
    if (i + 1 == arguments.size()) return fail(fmt::format("{} needs a value", argument));
    // The increment consumes the value, so the loop does not look at it again. It is taken as it
    // stands, even when it begins with dashes.
    const std::string_view value = arguments[++i];
    if (argument == "--sign") {
      parsed.seed_file = std::string(value);
    } else if (argument == "--key") {
      if (!decode_hex(value, parsed.key.constant)) return fail("--key is not 64 hexadecimal digits");
    } else {
      // The length must match exactly because the copy below fills the whole fixed-size context
      // and has no bound of its own.
      if (value.size() != parsed.key.context.size() || !is_ascii(value)) {
        return fail("--context is not 13 ASCII characters");
      }
      std::copy(value.begin(), value.end(), parsed.key.context.begin());
    }
  }
  if (positional.size() != 2) return fail("expected a description file and an output file");
  parsed.description_path = std::string(positional[0]);
  parsed.output_path = std::string(positional[1]);
  // Checked last because the two options may come in either order.
  if (!parsed.index && parsed.index_folder) return fail("--index-folder and --no-index exclude each other");
  return parsed;
}

}  // namespace tolvaran::writer
