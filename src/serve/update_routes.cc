/*
 * Serves the page's update actions: reporting, checking, downloading and switching to a newer
 * program. Slow work runs on detached threads while the request returns at once, and the page
 * follows progress through the report built from the shared UpdateState. A download is turned into
 * a job, claimed with begin_download, and only then given a thread. A restart is refused while a
 * download runs, and otherwise answers first and switches shortly afterwards.
 */
#include "src/serve/update_routes.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/text/printable_text.h"
#include "base/text/unicode.h"
#include "src/modules/json_members.h"
#include "src/shell/program_copies.h"
#include "src/shell/program_start.h"
#include "src/updates/module_install.h"
#include "src/updates/program_download.h"

namespace tolvaran {

namespace {

// A null body, a missing member and a member that is not a string all give an empty slug, which is
// then looked up like any other.
std::string requested_slug(const Json* body) {
  const std::string* slug = body ? string_member(*body, "slug") : nullptr;
  return slug ? std::string(trim_white_space(*slug)) : std::string();
}

// A thread that cannot be started leaves no entry "downloading" for ever; the request itself
// then fails as any request whose thread cannot start.
template <class Body>
void start_download_thread(UpdateState& updates, const std::string& key, Body body) {
  // The caller has already claimed the download with begin_download, so a failed start must
  // release that entry before the exception goes on.
  try {
    std::thread(std::move(body)).detach();
  } catch (...) {
    fail_unfinished_download(updates, key, "The download could not be started. Try again.");
    throw;
  }
}

}  // namespace

HttpResponse handle_updates_get(const AppState& state) { return send_json(200, build_updates_json(*state.updates)); }

HttpResponse handle_update_check(AppState& state) {
  spawn_update_check(state.updates);
  JsonDocument body = build_updates_json(*state.updates);
  // Set by hand because the report may be built before the new thread has recorded anything. With
  // all switches off the member is not added.
  if (state.updates->switches().any()) json_member(body.json(), "checking") = true;
  return send_json(200, body);
}

HttpResponse handle_module_download(const std::shared_ptr<AppState>& state, const Json* body) {
  const std::optional<DownloadJob> job = make_module_download_job(*state->updates, requested_slug(body));
  if (!job) return flat_error(404, "That module is not available for download.");
  // When begin_download declines, no second thread is started and the caller simply gets the
  // current report.
  if (begin_download(*state->updates, *job))
    start_download_thread(*state->updates, job->key,
                          [job = *job, state] { run_module_download(job, state, state->updates); });
  return send_json(200, build_updates_json(*state->updates));
}

HttpResponse handle_program_download(const std::shared_ptr<AppState>& state) {
  const std::optional<DownloadJob> job = make_program_download_job(*state->updates);
  if (!job) return flat_error(404, "No newer program is available for download.");
  // The thread holds its own copy of the job and a shared pointer to the update state, since it
  // outlives this request. Unlike a module download, it does not need the whole AppState.
  if (begin_download(*state->updates, *job))
    start_download_thread(*state->updates, job->key,
                          [job = *job, updates = state->updates] { run_program_download(job, updates); });
  return send_json(200, build_updates_json(*state->updates));
}

HttpResponse handle_program_restart(AppState& state) {
  // Switching replaces this process, which would cut a running download short.
  if (is_download_running(*state.updates))
    return flat_error(409, "A download is still running. Restart when it has finished.");
  const std::optional<std::filesystem::path> folder = find_exe_dir();
  if (!folder) return flat_error(409, "The program's own folder could not be found.");
  std::optional<NewerProgram> newer = find_newer_program(*folder);
  if (!newer) return flat_error(409, "There is no newer program in the folder to switch to.");
  // The file may have been altered since it was opened, so it is checked again before the reply
  // promises a restart.
  if (!newer->copy.file.unchanged_since_open())
    return flat_error(409, fmt::format("The new program could not be started ({} changed after it was verified.).",
                                       utf8_lossy(newer->copy.path.string())));

  std::vector<std::string> arguments = build_restart_args(state.program_arguments);
  // build_restart_args has removed earlier copies of these flags, so repeated updates do not pile
  // them up. A start with "--open" continues with "--no-open", because the page is already open in
  // a browser.
  arguments.insert(arguments.end(), {"--no-open", "--after-update", "--no-handoff"});
  const std::string version = newer->version;
  print_console_text(ConsoleStream::output, fmt::format("  switching to Tolvaran {} ...\n", version));

  // The response goes out first; the copy then takes this process's place and opens the
  // ports once this program's listeners are gone.
  auto copy = std::make_shared<VerifiedProgramCopy>(std::move(newer->copy));
  std::thread([copy, arguments = std::move(arguments), version] {
    // Gives the server time to send the response below before the process is replaced.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The lines queued so far go out first, unless nobody reads the console.
    (void)drain_console_text(std::chrono::seconds(1));
    // Flushes every C output stream; text still in a buffer would be lost with the process.
    std::fflush(nullptr);
    const Result<void> switched = switch_to_program_copy(*copy, arguments);
    const std::string line = fmt::format("error: could not switch to Tolvaran {}: {}\n", version,
                                         switched ? std::string() : printable_text(switched.error().message));
    print_console_text(ConsoleStream::error, line);
  }).detach();

  JsonDocument body(Json::object());
  json_member(body.json(), "restarting") = true;
  json_member(body.json(), "version") = version;
  return send_json(200, body);
}

// Index 0 is the program path and is skipped, so an empty list gives an empty result. Flags match
// only as whole arguments, and the others keep their order: {"tolvaran", "--open", "x"} gives
// {"x"}.
std::vector<std::string> build_restart_args(std::span<const std::string> arguments) {
  std::vector<std::string> kept;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--open" || argument == "--no-open" || argument == "--after-update" || argument == "--no-handoff")
      continue;
    kept.push_back(argument);
  }
  return kept;
}

}  // namespace tolvaran
