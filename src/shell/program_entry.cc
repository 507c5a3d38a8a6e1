/*
 * Takes one run from the command line to its exit code. The scan comes first and can end the run
 * before any folder is looked up; the folders, config.md, the possible hand-off, the modules and
 * their search indexes follow in that order. One flag, server_road, is worked out early and steers
 * how lines are written, whether the hand-off is tried and what load_modules is told. In the end
 * the loaded base is either read by a single command or moved into the server.
 */
#include "src/shell/program_entry.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "base/platform/console.h"
#include "base/platform/console_lines.h"
#include "base/platform/mapping_fault.h"
#include "base/platform/process.h"
#include "src/modules/knowledge_base.h"
#include "src/render/product_catalogue.h"
#include "src/serve/run_server.h"
#include "src/shell/command_line.h"
#include "src/shell/console_style.h"
#include "src/shell/effective_settings.h"
#include "src/shell/program_copies.h"
#include "src/shell/program_version.h"
#include "src/shell/settings.h"
#include "src/shell/startup_handoff.h"
#include "src/shell/terminal_modes.h"
#include "src/shell/usage_text.h"

namespace tolvaran {
namespace {

int print_usage() {
  write_standard_error(kUsageText);
  return 2;
}

constexpr std::string_view kNoModulesHint =
    "\nhint: no modules were found next to the executable.\nPut the .qem files in the same folder as Tolvaran, or "
    "pass\n--modules <DIR> to point at them.\n";
constexpr std::string_view kNoSearchIndexNote =
    "search index: none found. Keyword search is unavailable; only questions that name a known entity will be "
    "answered. Current modules carry their index inside the .qem file: download the module again.\n";
// Begins with a space because it continues a line that already holds the file's name.
constexpr std::string_view kChangedFileTail =
    " changed on disk while Tolvaran was reading it (cut short or overwritten by another program); Tolvaran stops. "
    "Start it again to load the modules as they are now.\n";
constexpr std::string_view kStdinNotConsole =
    "note: standard input is not a console (piped or redirected), so the terminal prompt\n      cannot be used; "
    "starting the server instead. Pass --interactive to force the prompt.\n";

}  // namespace

int run_program(std::span<const std::string> arguments) {
  // Saves of settings and answers report a write past the file-size limit as their own failure,
  // and a console whose reader has gone costs its lines, not the program.
  ignore_write_failure_signals();
  // A module file cut short under its mapping faults on the next read: end with a line that
  // names the file, never silently.
  if (auto watched = install_mapping_fault_handler("error: ", kChangedFileTail, kChangedFileExitStatus);
      !watched)
    write_standard_error(fmt::format("warning: {}\n", watched.error().message));
  const CommandLineScan scan = scan_command_line(arguments);
  switch (scan.action) {
    case CommandLineAction::print_version:
      print_version_line(std::cout);
      std::cout.flush();
      return 0;
    case CommandLineAction::print_usage:
      return print_usage();
    case CommandLineAction::unknown_argument:
      write_standard_error(fmt::format("unknown argument: {}\n", scan.argument));
      return print_usage();
    case CommandLineAction::run:
      break;
  }
  const CommandLine& options = scan.options;
  // Must agree with the order of the returns at the end: info and bench win over serve, serve wins
  // over query and interactive, and no mode at all means the server. So --serve with a query is on
  // the server's road, while a query alone is not.
  const bool server_road = !options.info && !options.bench && (options.serve || (!options.query && !options.interactive));
  // On the server's road every line, from the first on, goes through the console writer that
  // never waits: a console that nobody reads (a full pipe, a stopped terminal) must not keep the
  // server from opening its ports. The terminal modes write to the console as they go.
  std::optional<ProcessConsoleWriter> console_lines;
  if (server_road) console_lines.emplace();
  // Lines go to standard error on both roads, which leaves standard output to the results of info
  // and bench.
  const auto say = [&](std::string text) {
    if (console_lines)
      print_console_text(ConsoleStream::error, std::move(text));
    else
      write_standard_error(text);
  };

  // Folders.
  const std::optional<std::filesystem::path> exe_dir = find_exe_dir();
  std::filesystem::path modules_folder;
  if (options.modules) {
    modules_folder = *options.modules;
  } else if (exe_dir) {
    modules_folder = *exe_dir;
  } else {
    say("error: could not determine the executable directory; pass --modules <DIR>\n\n");
    console_lines.reset();  // the usage text follows the line
    return print_usage();
  }
  // config.md is looked for beside the executable even when --modules points elsewhere; the
  // modules folder stands in only when the executable's folder is unknown.
  const std::filesystem::path config_folder = exe_dir ? *exe_dir : modules_folder;

  // Settings.
  const ConfigRead read = read_config_md(config_folder / "config.md");
  // These lines name config.md, whose folder's name may hold control characters.
  for (const std::string& line : read.warnings) say(printable_text(line, true));
  // Errors end the run before any setting is applied, while warnings alone let it go on.
  if (!read.errors.empty()) {
    for (const std::string& line : read.errors) say(printable_text(line, true));
    return 1;
  }
  const EffectiveSettings effective = apply_command_line(read, options);

  say(fmt::format("Tolvaran {} (published {})\n", kProgramVersion, kProgramPublished));
  say(fmt::format("loading modules from {} ...\n", printable_text(modules_folder.string())));

  // Tried before the modules are loaded, so that a run which ends here does not spend time on
  // loading them. A returned code becomes this run's exit code; without one the start goes on in
  // this process.
  if (server_road && !options.no_handoff) {
    if (const auto code = try_startup_handoff(arguments)) return *code;
  }

  auto loaded = load_modules(modules_folder, server_road, {}, effective.settings.module_key);
  if (!loaded) {
    say(fmt::format("error: {}\n", printable_text(loaded.error().message)));
    // The hint suggests --modules, so it is left out when that option was already given.
    if (!options.modules) say(std::string(kNoModulesHint));
    return 1;
  }
  KnowledgeBase base = std::move(*loaded);
  // An empty base does not end the run: the message is printed and the later steps work on a base
  // without modules.
  if (base.modules.empty())
    say(fmt::format("no modules are installed in {}.\nThe page lists the published modules; click DOWNLOAD on "
                    "one, or put .qem files in that folder.\n",
                    printable_text(modules_folder.string())));
  if (auto indexes = open_module_search_indexes(base)) {
    // Written before the next line moves the indexes away, as both counts are read through them.
    say(fmt::format("search index: {} modules, {} docs\n", (*indexes)->indexes().size(), (*indexes)->doc_count()));
    base = attach_search_indexes(std::move(base), std::move(*indexes));
  } else if (!base.modules.empty()) {
    say(std::string(kNoSearchIndexNote));
  }
  std::uint64_t facts = 0;
  for (const ModuleHandle& module : base.modules) facts += module->fact_count;
  say(fmt::format("loaded {} modules, {} facts\n\n", base.modules.size(), facts));
  say(catalogue_startup_line(built_in_product_catalogue().size()) + "\n");

  const TerminalOptions terminal_options{.limit = options.limit, .web_port = effective.settings.web_port};
  if (options.info) {
    print_module_summary(base, std::cout);
    return 0;
  }
  if (options.bench) {
    run_benchmark(base, options.limit, std::cout);
    return 0;
  }
  // Moves the base into the server, so this may be called only once and nothing may read the base
  // afterwards; both uses return at once.
  const auto serve = [&] {
    return run_server(std::move(base), built_in_product_catalogue(),
                      build_serve_config(effective, options, config_folder, modules_folder), effective,
                      std::vector<std::string>(arguments.begin(), arguments.end()));
  };
  if (options.serve) return serve();
  if (options.query) {
    answer_one_question(base, *options.query, terminal_options, standard_terminal());
    return 0;
  }
  if (options.interactive) {
    run_interactive_prompt(base, terminal_options, standard_terminal());
    return 0;
  }
  // Reached when no mode was named. The server starts either way; only the note depends on
  // standard input.
  if (!standard_input_is_console()) say(std::string(kStdinNotConsole));
  return serve();
}

}  // namespace tolvaran
