/*
 * Turns a downloaded manifest into the program and module status records that the rest of the
 * update code reads from UpdateState. A check passes through three stages: fetch, build the
 * records in local variables, then store them under the status lock, so readers are not held up by
 * the network. The atomic checking flag keeps checks from overlapping. Notices are made from the
 * stored records alone, so they reflect the last stored check or switch change. Both the repeating
 * thread and the one-shot thread go through the same check function.
 */
#include "src/updates/update_check.h"

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "base/error.h"
#include "base/platform/console_lines.h"
#include "base/text/printable_text.h"
#include "src/json/json_building.h"
#include "src/modules/json_members.h"
#include "src/shell/program_copies.h"
#include "src/shell/program_signature.h"
#include "src/shell/program_version.h"
#include "src/updates/manifest.h"
#include "src/updates/module_catalogue.h"
#include "src/updates/update_rules.h"

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;

// 86,400 seconds are 24 hours, counted from the end of one pass, so start times drift by the
// length of each check.
constexpr auto kCheckInterval = std::chrono::seconds(86'400);

// Whole seconds since 1970; a clock set before that yields 0 instead of wrapping round to a huge
// unsigned number.
std::uint64_t unix_seconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

// An empty list counts as all zero too.
bool all_zero(const std::vector<std::uint64_t>& numbers) {
  for (const std::uint64_t n : numbers)
    if (n != 0) return false;
  return true;
}

// The same fetch again, for a second reader of one manifest.
Result<JsonDocument> copy_manifest(const Result<JsonDocument>& fetched) {
  // A failed fetch is handed on as the same error, so both records report the same cause.
  if (!fetched) return std::unexpected(fetched.error());
  JsonDocument copy;
  copy_json(*fetched, copy.json());
  return copy;
}

// Clears `flag` when the check ends, whatever way it ends.
struct CheckingGuard {
  // Held by reference, so the state must outlive the guard. The destructor also runs when an
  // exception leaves the check, without which no later check could start.
  std::atomic<bool>& flag;
  ~CheckingGuard() { flag.store(false); }
};

}  // namespace

// Text fields prefer the platform entry and fall back to the program entry; the file's own
// address, signatures and size come from the platform entry alone.
JsonDocument program_status_from_manifest(const Json& manifest) {
  const Json& program = manifest_program_entry(manifest);
  const Json* platform = manifest_platform_entry(program);
  // The key outranks the entry: with "version" 2.1 in the platform entry and "latest" 2.0 in the
  // program entry, the result is 2.0, because "version" is read only when neither entry has
  // "latest".
  std::string latest = get_json_string(platform, program, "latest", 40);
  if (latest.empty()) latest = get_json_string(platform, program, "version", 40);
  // Text such as "beta" parses to a single 0 and is treated like "0.0.0": no usable version.
  if (latest.empty() || all_zero(parse_version(latest))) {
    JsonDocument record(Json::object());
    json_member(record.json(), "status") = "unavailable";
    json_member(record.json(), "current") = std::string(kProgramVersion);
    json_member(record.json(), "update_available") = false;
    json_member(record.json(), "detail") = "The update file does not name a version.";
    return record;
  }
  static const Json kNoEntry = Json::object();
  const Json& entry = platform ? *platform : kNoEntry;
  const std::optional<std::string> file_url = is_valid_update_address(get_json_string(nullptr, entry, "url", 600));
  const std::string signature = get_json_string(nullptr, entry, "signature2", 200);
  const std::optional<std::string> page_url = is_valid_update_address(get_json_string(platform, program, "url", 600));
  const bool update_available = is_newer_version(latest, kProgramVersion);
  const std::optional<std::vector<std::uint8_t>> signature_bytes = decode_hex(signature);
  // The optionals are tested before they are dereferenced, so the order matters. A signature must
  // decode to exactly 64 bytes; this tests its form, not whether it matches a file.
  const bool downloadable = update_available && file_url && is_allowed_download_url(*file_url) && signature_bytes &&
                            signature_bytes->size() == 64 && is_plain_version(latest);

  JsonDocument status(Json::object());
  Json& record = status.json();
  json_member(record, "status") = "ok";
  json_member(record, "current") = std::string(kProgramVersion);
  json_member(record, "latest") = latest;
  json_member(record, "update_available") = update_available;
  json_member(record, "downloadable") = downloadable;
  // An unusable file address is stored as an empty text, so the member is present in each "ok"
  // record.
  json_member(record, "file_url") = file_url ? *file_url : std::string();
  json_member(record, "signature") = signature;
  json_member(record, "signature_v1") = get_json_string(nullptr, entry, "signature", 200);
  json_member(record, "size_bytes") = get_json_count(entry, "size_bytes");
  json_member(record, "url") = page_url ? *page_url : std::string(kPublisherHomePage);
  json_member(record, "notes") = get_json_string(platform, program, "notes", 600);
  json_member(record, "released") = get_json_string(platform, program, "released", 40);
  json_member(record, "detail") = update_available ? "A newer version is available." : "This is the latest version.";
  return status;
}

void run_update_check(UpdateState& state) {
  // This first reading of the switches decides what is fetched; a second one below decides what is
  // stored.
  const UpdateSwitches at_start = state.switches();
  if (!at_start.any()) return;
  // The exchange sets the flag and returns its old value in one step, so of two simultaneous
  // callers only one goes on. The guard must come after it, or a refused caller would clear the
  // flag of the running check.
  if (state.checking_.exchange(true)) return;
  CheckingGuard guard{state.checking_};

  // With equal addresses and both kinds of check on, one download serves both records.
  const bool same_address = state.update_url_ == state.modules_url_;
  std::optional<Result<JsonDocument>> program_fetch;
  if (at_start.check_app_updates) program_fetch = fetch_manifest(state.update_url_);
  std::optional<Result<JsonDocument>> module_fetch;
  if (at_start.check_new_modules || at_start.check_module_updates) {
    if (program_fetch && same_address) {
      module_fetch = copy_manifest(*program_fetch);
    } else {
      module_fetch = fetch_manifest(state.modules_url_);
    }
  }

  JsonDocument program_status;
  // An empty optional means the check was switched off and nothing was fetched; an optional
  // holding an error means the fetch failed.
  if (!program_fetch) {
    program_status = state.switched_off_program_status();
  } else if (!*program_fetch) {
    program_status = build_program_status("unavailable", program_fetch->error().message);
  } else {
    program_status = program_status_from_manifest(**program_fetch);
  }

  JsonDocument module_status;
  std::optional<JsonDocument> read_manifest;
  if (!module_fetch) {
    module_status = state.switched_off_module_status();
  } else if (!*module_fetch) {
    module_status = build_module_status("unavailable", module_fetch->error().message);
  } else {
    std::vector<InstalledModule> installed;
    {
      // The inner block releases this lock before the comparison and before the status lock is
      // taken, which keeps the two from being held together.
      std::lock_guard lock(state.installed_lock_);
      installed = snapshot_installed_modules(state.installed_);
    }
    module_status = check_module_catalogue(**module_fetch, installed);
    // Moved only after the comparison has read it.
    read_manifest = std::move(**module_fetch);
  }

  std::lock_guard lock(state.status_lock_);
  // Switches are read again under the lock because one may have been turned off during the fetch.
  // apply_update_switches stores its switches before it takes this lock, so its change is either
  // seen here or written over these records afterwards.
  const UpdateSwitches now = state.switches();
  state.program_status_ = now.check_app_updates ? std::move(program_status) : state.switched_off_program_status();
  if (!now.check_new_modules && !now.check_module_updates) {
    state.module_status_ = state.switched_off_module_status();
  } else {
    // With one kind of module check still on, only the other kind's list is emptied.
    if (!now.check_new_modules) set_json_member(module_status.json(), "available", JsonDocument(Json::array()));
    if (!now.check_module_updates) set_json_member(module_status.json(), "updates", JsonDocument(Json::array()));
    state.module_status_ = std::move(module_status);
  }
  // The time is also set when a fetch failed.
  state.checked_at_ = unix_seconds_now();
  // A failed or skipped module fetch leaves the previous manifest in place for
  // refresh_module_status.
  if (read_manifest) state.last_manifest_ = std::move(read_manifest);
}

// Gives up to three notices, in the order program, newer builds, further modules; pending,
// disabled and unavailable records add none.
std::vector<std::string> update_notices(const UpdateState& state) {
  std::vector<std::string> notices;
  std::lock_guard lock(state.status_lock_);
  const Json& program_status = state.program_status_;
  if (boolean_member(program_status, "update_available", false)) {
    // These pointers lead into the stored record and are valid only while the lock is held.
    const std::string* latest = string_member(program_status, "latest");
    const std::string* url = string_member(program_status, "url");
    // Manifest texts are shown without control characters, which could move the cursor.
    notices.push_back(fmt::format("update: Tolvaran {} is available (this is {}): {}",
                                  printable_text(latest ? *latest : std::string()), kProgramVersion,
                                  printable_text(url ? *url : std::string(kPublisherHomePage))));
  }
  const Json& module_status = state.module_status_;
  const Json* updates = object_member(module_status, "updates");
  if (updates && updates->is_array() && !updates->empty())
    notices.push_back(fmt::format("update: {} installed module(s) have a newer build", updates->size()));
  const Json* available = object_member(module_status, "available");
  if (available && available->is_array() && !available->empty())
    notices.push_back(fmt::format("update: {} more module(s) are available", available->size()));
  return notices;
}

// The shared pointer taken by value keeps the state alive for as long as the thread runs.
void run_update_thread(std::shared_ptr<UpdateState> state) {
  bool first_pass = true;
  for (;;) {
    // With all switches off this returns at once, but the loop goes on, so a switch turned on
    // later is picked up by the next daily pass.
    run_update_check(*state);
    if (first_pass) {
      std::string text;
      for (const std::string& notice : update_notices(*state)) text += "  " + notice + "\n";
      if (!text.empty()) print_console_text(ConsoleStream::output, text);
      first_pass = false;
    }
    std::this_thread::sleep_for(kCheckInterval);
  }
}

void run_update_check_once(std::shared_ptr<UpdateState> state) {
  run_update_check(*state);
  // Gives up this thread's hold on the state here, before the thread winds down.
  state.reset();
}

// The thread gets its own shared pointer, so the caller may drop the state while the detached
// check is still running.
void spawn_update_check(const std::shared_ptr<UpdateState>& state) {
  if (!state->switches().any()) return;
  std::thread(run_update_check_once, state).detach();
}

}  // namespace tolvaran
