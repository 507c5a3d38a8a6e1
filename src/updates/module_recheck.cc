/*
 * Verifies the loaded modules and replaces the live set when a file has to be left out.
 * Verification runs on a shared snapshot, and a new set is built aside before replace_knowledge
 * swaps it in. Paths to leave out collect in live.reload_skip, which this code only appends to,
 * holding reload_skip_lock until the swap. The watch begins with a full verification, then
 * compares file identities at each interval and verifies fully again after a swap.
 */
#include "src/updates/module_recheck.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/platform/file_identity.h"
#include "base/text/printable_text.h"
#include "src/live/live_modules.h"
#include "src/modules/module_file.h"
#include "src/modules/module_listing.h"
#include "src/modules/module_verify.h"
#include "src/updates/update_state.h"

namespace tolvaran {

namespace {

// Gives one entry per module in the order of base.modules. A module without info gets an empty
// string instead of being skipped, because recheck_modules pairs slugs[i] with modules[i].
std::vector<std::string> module_slugs(const KnowledgeBase& base) {
  std::vector<std::string> slugs;
  for (std::size_t i = 0; i < base.modules.size(); ++i) {
    const std::optional<ModuleInfo> info = build_module_info(base, i);
    slugs.push_back(info ? info->slug : std::string());
  }
  return slugs;
}

}  // namespace

Result<KnowledgeBase> reload_modules(const std::filesystem::path& folder,
                                     const std::vector<std::filesystem::path>& skip, const ModuleKey& key) {
  Result<KnowledgeBase> loaded = load_modules(folder, true, skip, key, [](std::string_view) {});
  // A folder without modules is a valid result, returned before the search indexes are opened.
  if (!loaded || loaded->modules.empty()) return loaded;
  // Without a usable index the new set answers from the entities a question names.
  auto indexes = open_module_search_indexes(*loaded);
  if (!indexes) return loaded;
  return attach_search_indexes(std::move(*loaded), std::move(*indexes));
}

// Loops because an older copy that takes over must be verified too. If birds-1.2 is damaged, the
// first pass swaps in birds-1.1 and the second verifies that one. The loop ends when no module is
// damaged, no damaged one has another copy, or a rebuild fails.
void recheck_modules(LiveModules& live, UpdateState& updates) {
  for (;;) {
    // The shared pointer keeps these modules alive during the slow verification, which runs
    // without the lock.
    const std::shared_ptr<const KnowledgeBase> snapshot = live.snapshot();
    if (!snapshot) return;
    std::vector<std::filesystem::path> damaged;
    for (std::size_t i = 0; i < snapshot->modules.size(); ++i) {
      const ModuleFile& module = *snapshot->modules[i];
      const ModuleSignatureStatus status = verify_module_file(module);
      if (status == ModuleSignatureStatus::kVerified) continue;
      const std::string name = i < snapshot->display_names.size() ? snapshot->display_names[i] : std::string();
      print_console_text(ConsoleStream::output,
                         fmt::format("  module \"{}\": {}\n", printable_text(name), signature_status_text(status)));
      // Other unverified states are printed but never cause a file to be left out.
      if (status == ModuleSignatureStatus::kModifiedOrDamaged) damaged.push_back(module.path);
    }
    if (damaged.empty()) return;

    std::lock_guard skip_lock(live.reload_skip_lock);
    // Verification ran unlocked, so an install may have swapped the set. Leaving the iteration
    // also releases the lock.
    if (live.snapshot() != snapshot) continue;  // replaced meanwhile: verify the new set
    const std::vector<std::string> slugs = module_slugs(*snapshot);

    // The trial leaves out every damaged file to see which slugs still load. It works on a copy,
    // so the live list is untouched if the trial fails or selects nothing.
    std::vector<std::filesystem::path> trial_skip = live.reload_skip;
    trial_skip.insert(trial_skip.end(), damaged.begin(), damaged.end());
    Result<KnowledgeBase> trial = reload_modules(live.modules_dir, trial_skip, live.module_key);
    if (!trial) return;
    const std::vector<std::string> trial_slugs = module_slugs(*trial);

    std::vector<std::filesystem::path> selected;
    for (const std::filesystem::path& path : damaged) {
      for (std::size_t i = 0; i < snapshot->modules.size(); ++i) {
        if (snapshot->modules[i]->path.compare(path) != 0) continue;
        // A slug still present in the trial comes from another file. With "birds" and "fish" both
        // damaged and only "birds" in the trial, just the "birds" file is selected and "fish"
        // stays loaded.
        if (std::find(trial_slugs.begin(), trial_slugs.end(), slugs[i]) != trial_slugs.end())
          selected.push_back(path);
        break;
      }
    }
    // Without this return, a damaged module with no other copy would be verified again endlessly.
    if (selected.empty()) return;
    live.reload_skip.insert(live.reload_skip.end(), selected.begin(), selected.end());

    // The trial set cannot be used, as it also lacks the damaged modules that have no other copy.
    Result<KnowledgeBase> rebuilt = reload_modules(live.modules_dir, live.reload_skip, live.module_key);
    if (!rebuilt) return;
    for (const std::filesystem::path& path : selected)
      print_console_text(
          ConsoleStream::output,
          fmt::format("  {} is damaged; using the older copy of that module instead (the file was left in place)\n",
                      printable_text(path.filename().string())));
    auto next = std::make_shared<const KnowledgeBase>(std::move(*rebuilt));
    refresh_module_status(updates, list_module_infos(*next));
    live.replace_knowledge(std::move(next));
  }
}

std::vector<std::filesystem::path> module_files_changed_in_place(const KnowledgeBase& base) {
  std::vector<std::filesystem::path> changed;
  for (const ModuleHandle& module : base.modules) {
    if (!module->mapping) continue;
    const FileIdentity& mapped = module->mapping->identity();
    const std::optional<FileIdentity> now = file_identity(module->path);
    // A file that is gone gives no identity, and a replacement fails same_file. The same file
    // mapped at 4096 bytes and now 1000 bytes long is listed.
    if (now && now->same_file(mapped) && *now != mapped) changed.push_back(module->path);
  }
  return changed;
}

bool drop_changed_modules(LiveModules& live, UpdateState& updates) {
  {
    // Taken before the snapshot, so an install or re-check cannot swap the set between the look
    // and the rebuild.
    std::lock_guard skip_lock(live.reload_skip_lock);
    const std::shared_ptr<const KnowledgeBase> snapshot = live.snapshot();
    if (!snapshot) return false;
    const std::vector<std::filesystem::path> changed = module_files_changed_in_place(*snapshot);
    if (changed.empty()) return false;
    // Unlike in recheck_modules, a file is left out even when no other copy of its module exists.
    live.reload_skip.insert(live.reload_skip.end(), changed.begin(), changed.end());
    for (const std::filesystem::path& path : changed)
      print_console_text(ConsoleStream::output,
                         fmt::format("  {} changed on disk while in use; its module is left out until Tolvaran "
                                     "restarts\n",
                                     printable_text(path.filename().string())));
    // A failed rebuild keeps the live set; the files stay in the skip list for the next one.
    Result<KnowledgeBase> rebuilt = reload_modules(live.modules_dir, live.reload_skip, live.module_key);
    if (!rebuilt) return false;
    auto next = std::make_shared<const KnowledgeBase>(std::move(*rebuilt));
    refresh_module_status(updates, list_module_infos(*next));
    live.replace_knowledge(std::move(next));
  }
  // An older copy of a dropped module may have taken its place: verify the new set, as after
  // an install.
  recheck_modules(live, updates);
  return true;
}

void watch_module_files(LiveModules& live, UpdateState& updates, std::chrono::milliseconds interval,
                        std::stop_token stop) {
  recheck_modules(live, updates);
  // Guards no data; the condition variable needs a lock to wait with.
  std::mutex lock;
  std::condition_variable_any wake;
  for (;;) {
    {
      std::unique_lock guard(lock);
      // The predicate is always false, so a stray wake-up does not cut the interval short. Only
      // its end or a stop request ends the wait, and stop_requested() tells the two apart.
      if (wake.wait_for(guard, stop, interval, [] { return false; }) || stop.stop_requested()) return;
    }
    drop_changed_modules(live, updates);
  }
}

void run_module_recheck_thread(std::shared_ptr<LiveModules> live, std::shared_ptr<UpdateState> updates) {
  // A default stop_token can never be stopped, so this call does not return normally. The shared
  // pointers held as parameters keep both objects alive for it.
  watch_module_files(*live, *updates, kModuleWatchInterval, std::stop_token());
}

}  // namespace tolvaran
