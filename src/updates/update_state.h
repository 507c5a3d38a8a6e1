#pragma once
// The shared update state: the manifest addresses, the three update switches, the program and
// module status records with the last catalogue and the time of the last check, the download
// table and the installed-module list. Three locks guard it (installed, status, downloads),
// never two at once. Handlers and background threads reach it only through the functions below.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/json/json_document.h"
#include "src/modules/module_listing.h"
#include "src/updates/program_copy_verdicts.h"

namespace tolvaran {

struct UpdateSwitches {
  bool check_app_updates = true;
  bool check_new_modules = true;
  bool check_module_updates = true;
  bool any() const { return check_app_updates || check_new_modules || check_module_updates; }
};

struct DownloadJob {
  std::string key;  // a module's slug, or "@program"
  std::string name;
  std::string version;
  std::string url;
  std::uint64_t size_bytes = 0;  // 0 when not listed
  std::string signature;
  std::string signature_v1;
};

inline constexpr std::string_view kProgramDownloadKey = "@program";
// The command-line option that switches every update check off for one run.
inline constexpr std::string_view kNoUpdateCheckOption = "--no-update-check";

class UpdateState {
 public:
  // `off_for_this_run`: --no-update-check switched every check off; each check says so until a
  // settings change switches it on.
  UpdateState(std::string update_url, std::string modules_url, UpdateSwitches switches,
              std::vector<InstalledModule> installed, bool off_for_this_run = false);

  UpdateSwitches switches() const;
  // The status records of checks that are switched off, saying what switched them off.
  JsonDocument switched_off_program_status() const;
  JsonDocument switched_off_module_status() const;
  const std::string& update_url() const { return update_url_; }
  const std::string& modules_url() const { return modules_url_; }
  bool checking() const { return checking_.load(); }

 private:
  friend void run_update_check(UpdateState&);
  friend std::vector<std::string> update_notices(const UpdateState&);
  friend void apply_update_switches(UpdateState&, UpdateSwitches);
  friend JsonDocument build_updates_json(const UpdateState&);
  friend std::optional<DownloadJob> make_module_download_job(const UpdateState&, std::string_view);
  friend std::optional<DownloadJob> make_program_download_job(const UpdateState&);
  friend bool begin_download(UpdateState&, const DownloadJob&);
  friend void set_download_status(UpdateState&, std::string_view, std::string_view, std::uint64_t, std::uint64_t,
                                  std::string_view);
  friend bool is_download_running(const UpdateState&);
  friend void fail_unfinished_download(UpdateState&, std::string_view, std::string_view);
  friend void refresh_module_status(UpdateState&, std::vector<InstalledModule>);

  const std::string update_url_;
  const std::string modules_url_;
  std::atomic<bool> check_app_updates_;
  std::atomic<bool> check_new_modules_;
  std::atomic<bool> check_module_updates_;
  // Which switches --no-update-check turned off and no settings change has switched on since.
  std::atomic<bool> app_off_for_run_;
  std::atomic<bool> new_modules_off_for_run_;
  std::atomic<bool> module_updates_off_for_run_;
  std::atomic<bool> checking_{false};
  ProgramCopyVerdicts copy_verdicts_;

  mutable std::mutex installed_lock_;
  std::vector<InstalledModule> installed_;

  // The records end without allocating on whichever thread lets the state go last.
  mutable std::mutex status_lock_;
  JsonDocument program_status_;
  JsonDocument module_status_;
  std::optional<JsonDocument> last_manifest_;
  std::uint64_t checked_at_ = 0;

  mutable std::mutex downloads_lock_;
  std::map<std::string, JsonDocument> downloads_;  // byte-wise key order
};

// {"status", "detail", "current": program version, "update_available": false}.
JsonDocument build_program_status(std::string_view status, std::string_view detail);
// {"status", "detail", "updates": [], "available": []}.
JsonDocument build_module_status(std::string_view status, std::string_view detail);

// Stores the switches and resets the records of checks that were switched off or back on.
void apply_update_switches(UpdateState& state, UpdateSwitches switches);
// Starts a one-shot check on a detached thread when a switch is on; returns at once. Throws
// std::system_error when no thread can be started.
void spawn_update_check(const std::shared_ptr<UpdateState>& state);
// The body of GET /api/updates; marks a verified copy of a newer program as "ready". Its
// "switched_off_by" names, for each switch that a command-line option turned off, that option.
JsonDocument build_updates_json(const UpdateState& state);
std::optional<DownloadJob> make_module_download_job(const UpdateState& state, std::string_view slug);
std::optional<DownloadJob> make_program_download_job(const UpdateState& state);
// Marks the job's key "downloading"; false when that key is already downloading, checking or loading.
bool begin_download(UpdateState& state, const DownloadJob& job);
// Changes an existing entry's status and detail, and its counts where they are not 0.
void set_download_status(UpdateState& state, std::string_view key, std::string_view status, std::uint64_t received,
                         std::uint64_t total, std::string_view detail);
bool is_download_running(const UpdateState& state);
// Sets the key's entry to "failed" with the detail when it still has a running status.
void fail_unfinished_download(UpdateState& state, std::string_view key, std::string_view detail);
// Takes over a fresh installed-module list after the live module set changed and compares the
// last catalogue with it again.
void refresh_module_status(UpdateState& state, std::vector<InstalledModule> installed);

}  // namespace tolvaran
