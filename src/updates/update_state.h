#pragma once
// The shared update state: the three update switches, the program and module status records,
// the download table and the installed-module list, each under its own lock. Handlers and
// background threads reach it only through the functions below.
//
// This build carries no update check or download: the records keep their start-up values,
// no job is ever offered, and the endpoints answer as for a program with nothing to offer.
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

#include "src/modules/module_listing.h"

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

class UpdateState {
 public:
  UpdateState(std::string update_url, std::string modules_url, UpdateSwitches switches,
              std::vector<InstalledModule> installed);

  UpdateSwitches switches() const;
  const std::string& update_url() const { return update_url_; }
  const std::string& modules_url() const { return modules_url_; }

 private:
  friend void apply_update_switches(UpdateState&, UpdateSwitches);
  friend nlohmann::ordered_json build_updates_json(const UpdateState&);
  friend std::optional<DownloadJob> make_module_download_job(const UpdateState&, std::string_view);
  friend std::optional<DownloadJob> make_program_download_job(const UpdateState&);
  friend bool begin_download(UpdateState&, const DownloadJob&);
  friend bool is_download_running(const UpdateState&);
  friend void refresh_module_status(UpdateState&, std::vector<InstalledModule>);

  const std::string update_url_;
  const std::string modules_url_;
  std::atomic<bool> check_app_updates_;
  std::atomic<bool> check_new_modules_;
  std::atomic<bool> check_module_updates_;
  std::atomic<bool> checking_{false};

  mutable std::mutex installed_lock_;
  std::vector<InstalledModule> installed_;

  mutable std::mutex status_lock_;
  nlohmann::ordered_json program_status_;
  nlohmann::ordered_json module_status_;
  std::uint64_t checked_at_ = 0;
  std::map<std::string, nlohmann::ordered_json> downloads_;  // byte-wise key order
};

// {"status", "detail", "current": program version, "update_available": false}.
nlohmann::ordered_json build_program_status(std::string_view status, std::string_view detail);
// {"status", "detail", "updates": [], "available": []}.
nlohmann::ordered_json build_module_status(std::string_view status, std::string_view detail);

// Stores the switches and resets the records of checks that were switched off or back on.
void apply_update_switches(UpdateState& state, UpdateSwitches switches);
// Starts a background check when a switch is on. This build has no check to run.
void spawn_update_check(const std::shared_ptr<UpdateState>& state);
// The body of GET /api/updates.
nlohmann::ordered_json build_updates_json(const UpdateState& state);
std::optional<DownloadJob> make_module_download_job(const UpdateState& state, std::string_view slug);
std::optional<DownloadJob> make_program_download_job(const UpdateState& state);
// Marks the job's key "downloading"; false when that key is already downloading, checking or loading.
bool begin_download(UpdateState& state, const DownloadJob& job);
bool is_download_running(const UpdateState& state);
// Takes over a fresh installed-module list after the live module set changed.
void refresh_module_status(UpdateState& state, std::vector<InstalledModule> installed);

}  // namespace tolvaran
