/*
 * Holds the results of update checks and the progress of downloads, and turns them into replies
 * and jobs for the rest of the program. Checks fill the status records, switch changes reset them,
 * and a changed module set has the last manifest compared again without a new download. A download
 * starts as a job built from a record, is entered in the table by begin_download, and is then
 * updated by key until it reaches a final status. Each function takes one lock at a time and
 * copies out what it returns, so no reference into the shared records leaves this code.
 */
#include "src/updates/update_state.h"

#include "base/text/unicode.h"
#include "src/json/json_building.h"
#include "src/modules/json_members.h"
#include "src/modules/module_names.h"
#include "src/shell/program_copies.h"
#include "src/shell/program_version.h"
#include "src/updates/module_catalogue.h"
#include "src/updates/update_rules.h"

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kPending = "pending";
constexpr std::string_view kNotChecked = "Not checked yet.";
constexpr std::string_view kDisabled = "disabled";
constexpr std::string_view kSwitchedOff = "This check is switched off in Settings.";
// The option is spelled out here, so this text must be changed together with kNoUpdateCheckOption.
constexpr std::string_view kSwitchedOffForRun = "This check is switched off for this run by --no-update-check.";

// These three texts block a second download of the same key. Any other status, or none, counts as
// finished, so a new in-progress status must be added here.
bool is_running_status(const Json& entry) {
  const std::string* status = string_member(entry, "status");
  return status && (*status == "downloading" || *status == "checking" || *status == "loading");
}

// Returns a copy, which stays valid after the caller releases the lock.
std::string text_member(const Json& object, const char* key) {
  const std::string* text = string_member(object, key);
  return text ? *text : std::string();
}

bool flag_member(const Json& object, const char* key) { return boolean_member(object, key, false); }

// Empties the lists of the kinds of module check that are switched off.
void drop_switched_off_lists(Json& module_status, bool new_modules, bool module_updates) {
  if (!new_modules) set_json_member(module_status, "available", JsonDocument(Json::array()));
  if (!module_updates) set_json_member(module_status, "updates", JsonDocument(Json::array()));
}

}  // namespace

// A switch is marked as off for this run only when it is really off, so one passed in as on is not
// blamed on the option.
UpdateState::UpdateState(std::string update_url, std::string modules_url, UpdateSwitches switches,
                         std::vector<InstalledModule> installed, bool off_for_this_run)
    : update_url_(std::move(update_url)),
      modules_url_(std::move(modules_url)),
      check_app_updates_(switches.check_app_updates),
      check_new_modules_(switches.check_new_modules),
      check_module_updates_(switches.check_module_updates),
      app_off_for_run_(off_for_this_run && !switches.check_app_updates),
      new_modules_off_for_run_(off_for_this_run && !switches.check_new_modules),
      module_updates_off_for_run_(off_for_this_run && !switches.check_module_updates),
      installed_(std::move(installed)) {
  // Built in the body because the switched-off records read the for-run flags, which are set by
  // then.
  program_status_ = switches.check_app_updates ? build_program_status(kPending, kNotChecked)
                                               : switched_off_program_status();
  module_status_ = switches.check_new_modules || switches.check_module_updates
                       ? build_module_status(kPending, kNotChecked)
                       : switched_off_module_status();
}

// Three separate loads, so a reader may catch a simultaneous change half made.
UpdateSwitches UpdateState::switches() const {
  return {check_app_updates_.load(), check_new_modules_.load(), check_module_updates_.load()};
}

// Reads only atomics and takes no lock, so callers can use it while they hold the status lock.
JsonDocument UpdateState::switched_off_program_status() const {
  return build_program_status(kDisabled, app_off_for_run_.load() ? kSwitchedOffForRun : kSwitchedOff);
}

JsonDocument UpdateState::switched_off_module_status() const {
  // The record covers both module checks, so it names the option only if both are still off
  // because of it. Once Settings has turned one of them on and off again, the text points to
  // Settings.
  const bool for_run = new_modules_off_for_run_.load() && module_updates_off_for_run_.load();
  return build_module_status(kDisabled, for_run ? kSwitchedOffForRun : kSwitchedOff);
}

// The record has no "downloadable" member, so make_program_download_job gives no job for it.
JsonDocument build_program_status(std::string_view status, std::string_view detail) {
  JsonDocument record(Json::object());
  json_member(record.json(), "status") = std::string(status);
  json_member(record.json(), "detail") = std::string(detail);
  json_member(record.json(), "current") = std::string(kProgramVersion);
  json_member(record.json(), "update_available") = false;
  return record;
}

// Both lists are present but empty, so readers find arrays in every state of the check.
JsonDocument build_module_status(std::string_view status, std::string_view detail) {
  JsonDocument record(Json::object());
  json_member(record.json(), "status") = std::string(status);
  json_member(record.json(), "detail") = std::string(detail);
  json_member(record.json(), "updates") = Json::array();
  json_member(record.json(), "available") = Json::array();
  return record;
}

// Each exchange stores the new switch and returns the old one, which shows below whether a check
// was just turned on or had been on already.
void apply_update_switches(UpdateState& state, UpdateSwitches switches) {
  const bool app_was_on = state.check_app_updates_.exchange(switches.check_app_updates);
  const bool new_was_on = state.check_new_modules_.exchange(switches.check_new_modules);
  const bool updates_was_on = state.check_module_updates_.exchange(switches.check_module_updates);
  // Once switched on, a switch that is off again was switched off in Settings.
  if (switches.check_app_updates) state.app_off_for_run_ = false;
  if (switches.check_new_modules) state.new_modules_off_for_run_ = false;
  if (switches.check_module_updates) state.module_updates_off_for_run_ = false;

  // Taken only after the switches are stored. A check that finishes at the same moment either sees
  // the new switches or has its records corrected here.
  std::lock_guard lock(state.status_lock_);
  // Off replaces the record, newly on resets it to pending, and a check that stays on keeps its
  // result.
  if (!switches.check_app_updates) {
    state.program_status_ = state.switched_off_program_status();
  } else if (!app_was_on) {
    state.program_status_ = build_program_status(kPending, kNotChecked);
  }
  // The module record is shared by two switches and counts as disabled only when both are off.
  if (!switches.check_new_modules && !switches.check_module_updates) {
    state.module_status_ = state.switched_off_module_status();
    return;
  }
  const bool switched_on = (switches.check_new_modules && !new_was_on) ||
                           (switches.check_module_updates && !updates_was_on);
  // An "ok" record is kept when the second switch joins the first, so the results already shown
  // are not lost. A disabled, unavailable or pending record becomes pending.
  if (switched_on && text_member(state.module_status_, "status") != "ok")
    state.module_status_ = build_module_status(kPending, kNotChecked);
  drop_switched_off_lists(state.module_status_.json(), switches.check_new_modules, switches.check_module_updates);
}

// Status, downloads and switches are read one after another, not as one snapshot, so a change in
// between can show in one part of the reply and not in another.
JsonDocument build_updates_json(const UpdateState& state) {
  JsonDocument app, modules;
  std::uint64_t checked_at = 0;
  {
    // Only copying is done under the lock; the search for a program copy below may hash a file,
    // and would hold up every other user of the records.
    std::lock_guard lock(state.status_lock_);
    copy_json(state.program_status_, app.json());
    copy_json(state.module_status_, modules.json());
    checked_at = state.checked_at_;
  }
  if (flag_member(app, "update_available")) {
    const std::string version = text_member(app, "latest");
    if (const std::optional<std::filesystem::path> folder = find_exe_dir()) {
      // A copy whose hash failed is not ready; the next report hashes it again.
      if (const auto copy = state.copy_verdicts_.verified_copy(*folder, version); copy && *copy) {
        const std::filesystem::path name = (*copy)->filename();
        // "ready" is the bare file name without its folder, or null if the path has none; it is
        // left out when there is no verified copy.
        json_member(app.json(), "ready") = name.empty() ? Json(nullptr) : Json(utf8_lossy(name.string()));
      }
    }
  }
  const UpdateSwitches switches = state.switches();
  JsonDocument reply(Json::object());
  Json& body = reply.json();
  // This JSON type keeps its members in a vector, so adding one to the body can move the earlier
  // ones. Each nested object or array is therefore filled before the next member is added.
  Json& downloads = json_member(body, "downloads") = Json::array();
  {
    std::lock_guard lock(state.downloads_lock_);
    // The map's key order gives the list the same order in each reply.
    for (const auto& [key, entry] : state.downloads_) copy_json(entry, downloads.emplace_back());
  }
  json_member(body, "enabled") = switches.any();
  json_member(body, "checking") = state.checking_.load();
  json_member(body, "checked_at") = checked_at;
  set_json_member(body, "app", std::move(app));
  set_json_member(body, "modules", std::move(modules));
  Json& settings = json_member(body, "settings") = Json::object();
  json_member(settings, "check_app_updates") = switches.check_app_updates;
  json_member(settings, "check_new_modules") = switches.check_new_modules;
  json_member(settings, "check_module_updates") = switches.check_module_updates;
  Json& sources = json_member(body, "sources") = Json::object();
  json_member(sources, "app_url") = state.update_url_;
  json_member(sources, "modules_url") = state.modules_url_;
  Json& off_by = json_member(body, "switched_off_by") = Json::object();
  const std::string option(kNoUpdateCheckOption);
  // A switch is listed only while its for-run flag is set, so the object is empty when the option
  // was not used.
  if (state.app_off_for_run_.load()) json_member(off_by, "check_app_updates") = option;
  if (state.new_modules_off_for_run_.load()) json_member(off_by, "check_new_modules") = option;
  if (state.module_updates_off_for_run_.load()) json_member(off_by, "check_module_updates") = option;
  return reply;
}

// Searches "available" before "updates" and takes the first entry with this slug that is marked
// downloadable. An entry without that mark is skipped, not treated as the end of the search. The
// lock is held throughout because the pointers lead into the record.
std::optional<DownloadJob> make_module_download_job(const UpdateState& state, std::string_view slug) {
  std::lock_guard lock(state.status_lock_);
  for (const char* list : {"available", "updates"}) {
    const Json* entries = object_member(state.module_status_.json(), list);
    if (!entries || !entries->is_array()) continue;
    for (const Json& entry : *entries) {
      const std::string* entry_slug = string_member(entry, "slug");
      if (!entry_slug || *entry_slug != slug || !flag_member(entry, "downloadable")) continue;
      const std::string* name = string_member(entry, "name");
      DownloadJob job;
      job.key = std::string(slug);
      // An entry without a name is shown under its slug.
      job.name = display_module_name(slug, name ? *name : slug);
      job.version = text_member(entry, "version");
      job.url = text_member(entry, "url");
      job.size_bytes = get_json_count(entry, "size_bytes");
      return job;
    }
  }
  return std::nullopt;
}

// Gives a job only for a record that a manifest has marked as downloadable; the other program
// records lack that mark.
std::optional<DownloadJob> make_program_download_job(const UpdateState& state) {
  std::lock_guard lock(state.status_lock_);
  const Json& status = state.program_status_;
  if (!flag_member(status, "downloadable")) return std::nullopt;
  // The names shift on the way: "signature" in the record comes from the manifest's "signature2",
  // and "signature_v1" from its "signature".
  return DownloadJob{.key = std::string(kProgramDownloadKey),
                     .name = "Tolvaran",
                     .version = text_member(status, "latest"),
                     .url = text_member(status, "file_url"),
                     .size_bytes = get_json_count(status, "size_bytes"),
                     .signature = text_member(status, "signature"),
                     .signature_v1 = text_member(status, "signature_v1")};
}

// The test and the new entry share one lock, so of two simultaneous requests for a key only one
// gets true. The caller should start the transfer only then.
bool begin_download(UpdateState& state, const DownloadJob& job) {
  std::lock_guard lock(state.downloads_lock_);
  const auto existing = state.downloads_.find(job.key);
  if (existing != state.downloads_.end() && is_running_status(existing->second)) return false;
  JsonDocument entry(Json::object());
  json_member(entry.json(), "slug") = job.key;
  json_member(entry.json(), "name") = job.name;
  json_member(entry.json(), "version") = job.version;
  json_member(entry.json(), "status") = "downloading";
  json_member(entry.json(), "received") = 0;
  // 0 when the size was not listed; set_download_status can fill in the real total later.
  json_member(entry.json(), "total") = job.size_bytes;
  json_member(entry.json(), "detail") = "";
  // Replaces a finished or failed entry whole, so its old counts and detail do not linger.
  state.downloads_[job.key] = std::move(entry);
  return true;
}

// A count of 0 means "leave as it is": a call with received 0 and total 0 after 500 of 900 bytes
// changes the status but keeps both counts.
void set_download_status(UpdateState& state, std::string_view key, std::string_view status, std::uint64_t received,
                         std::uint64_t total, std::string_view detail) {
  std::lock_guard lock(state.downloads_lock_);
  const auto entry = state.downloads_.find(std::string(key));
  // An unknown key is ignored, not added; entries are created only by begin_download.
  if (entry == state.downloads_.end()) return;
  Json& record = entry->second.json();
  json_member(record, "status") = std::string(status);
  json_member(record, "detail") = std::string(detail);
  if (received > 0) json_member(record, "received") = received;
  if (total > 0) json_member(record, "total") = total;
}

bool is_download_running(const UpdateState& state) {
  std::lock_guard lock(state.downloads_lock_);
  for (const auto& [key, entry] : state.downloads_)
    if (is_running_status(entry)) return true;
  return false;
}

// Meant for a download that ended without reporting a result. A key that already has a final
// status is left alone, so a late call cannot overwrite a success.
void fail_unfinished_download(UpdateState& state, std::string_view key, std::string_view detail) {
  std::lock_guard lock(state.downloads_lock_);
  const auto entry = state.downloads_.find(std::string(key));
  if (entry == state.downloads_.end() || !is_running_status(entry->second)) return;
  json_member(entry->second.json(), "status") = "failed";
  json_member(entry->second.json(), "detail") = std::string(detail);
}

void refresh_module_status(UpdateState& state, std::vector<InstalledModule> installed) {
  {
    std::lock_guard lock(state.installed_lock_);
    // Copied, not moved, because the comparison below needs the list after this lock has been
    // released.
    state.installed_ = installed;
  }
  // Both switches are read once, so the early return and the emptying of lists act on the same
  // values.
  const bool new_modules = state.check_new_modules_.load();
  const bool module_updates = state.check_module_updates_.load();
  std::lock_guard lock(state.status_lock_);
  // Without a stored manifest the record stays as it is; the next check reads the new list from
  // the state.
  if (!state.last_manifest_ || (!new_modules && !module_updates)) return;
  state.module_status_ = check_module_catalogue(*state.last_manifest_, installed);
  // The comparison is not told about the switches, so it can fill both lists; the unwanted one is
  // emptied before the lock is released.
  drop_switched_off_lists(state.module_status_.json(), new_modules, module_updates);
}

}  // namespace tolvaran
