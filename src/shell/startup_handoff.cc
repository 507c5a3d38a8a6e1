#include "src/shell/startup_handoff.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/text/printable_text.h"
#include "src/shell/program_copies.h"
#include "src/shell/program_start.h"
#include "src/shell/program_version.h"

namespace tolvaran {
namespace {

// A copy that fails later than this after its start is taken to have run and failed on its own.
constexpr std::chrono::seconds kStartGrace{5};
// How long the line that announces the copy may take to reach a console before the copy starts.
constexpr std::chrono::seconds kLinesBeforeTheCopy{1};

}  // namespace

std::optional<int> try_startup_handoff(std::span<const std::string> arguments) {
  if (std::getenv("TOLVARAN_NO_HANDOFF") != nullptr) return std::nullopt;
  const auto folder = find_exe_dir();
  if (!folder) return std::nullopt;
  auto newer = find_newer_program(*folder);
  if (!newer) return std::nullopt;

  // Through the console writer, like every start-up line; written out before the copy's own.
  print_console_text(ConsoleStream::output,
                     fmt::format("  Tolvaran {} is in this folder ({}); starting it.\n", newer->version,
                                 printable_text(newer->copy.path.filename().string())));
  (void)drain_console_text(kLinesBeforeTheCopy);

  std::vector<std::string> copy_arguments(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
  copy_arguments.emplace_back("--no-handoff");
  const auto start = std::chrono::steady_clock::now();
  const Result<int> code = run_program_copy(newer->copy, copy_arguments);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (code && *code == 0) return 0;
  if (code && elapsed > kStartGrace) return *code;
  print_console_text(ConsoleStream::output,
                     fmt::format("  Tolvaran {} did not start; continuing with this copy ({}).\n", newer->version,
                                 kProgramVersion));
  return std::nullopt;
}

}  // namespace tolvaran
