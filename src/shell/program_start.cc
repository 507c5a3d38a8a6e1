/*
 * Starts a verified program copy, with or without waiting, or switches this process to it. Each
 * way first asks the open file whether it has changed since it was opened and only then runs it
 * through that same open file, so the check must stay in front of the start.
 */
#include "src/shell/program_start.h"

#include <fmt/format.h>

#include "base/platform/process.h"

namespace tolvaran {
namespace {

Result<ChildProcess> start(const VerifiedProgramCopy& copy, std::span<const std::string> arguments) {
  if (!copy.file.unchanged_since_open()) return fail(fmt::format("{} changed after it was verified.", copy.path.string()));
  return ChildProcess::start(copy.file, arguments);
}

}  // namespace

std::string quote_argument(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  std::size_t backslashes = 0;
  // Backslashes are held back until the next character shows how many to write: a\"b becomes
  // "a\\\"b", with 2 * 1 + 1 before the inner quote, while C:\my dir keeps its single one.
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; before anything else they stand.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    out += c;
    backslashes = 0;
  }
  out.append(2 * backslashes, '\\');  // so that the closing quote is not escaped
  out += '"';
  return out;
}

Result<void> start_program_copy(const VerifiedProgramCopy& copy, std::span<const std::string> arguments) {
  auto child = start(copy, arguments);
  if (!child) return std::unexpected(std::move(child.error()));
  return {};
}

Result<void> switch_to_program_copy(const VerifiedProgramCopy& copy, std::span<const std::string> arguments) {
  if (!copy.file.unchanged_since_open()) return fail(fmt::format("{} changed after it was verified.", copy.path.string()));
  return copy.file.replace_current_process(arguments);
}

Result<int> run_program_copy(const VerifiedProgramCopy& copy, std::span<const std::string> arguments) {
  auto child = start(copy, arguments);
  // A failed start comes back as an error, so it cannot be mistaken for an exit code of the child.
  if (!child) return std::unexpected(std::move(child.error()));
  return child->wait();
}

}  // namespace tolvaran
