#pragma once
// The re-check of the loaded modules against their files on disk: each module is verified
// again, and a damaged file that hides another copy of the same module is left out of a
// rebuilt module set. A watch repeats a cheap look at the files (size and modification time)
// and leaves out a module whose file another program rewrote in place: its mapping no longer
// shows the file the module was read from, and a file cut short would fault on the next read.
#include <chrono>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <vector>

#include "base/error.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct LiveModules;
class UpdateState;

// A new module set from the folder without the skipped files; never touches the live one.
Result<KnowledgeBase> reload_modules(const std::filesystem::path& folder,
                                     const std::vector<std::filesystem::path>& skip, const ModuleKey& key);
// Verifies every live module, reports those that are not the publisher's intact copies on
// standard output, and swaps in a rebuilt set when a damaged file has an older copy; `updates`
// learns the new module list.
void recheck_modules(LiveModules& live, UpdateState& updates);

// The files of `base` rewritten in place since they were mapped: the same file (device and
// inode) with another size or modification time. A file removed, or replaced by another one
// under its name, leaves the mapped copy intact and is not listed.
std::vector<std::filesystem::path> module_files_changed_in_place(const KnowledgeBase& base);
// Leaves the modules whose files changed in place out of the live set for the rest of the run,
// with one line each, then re-checks the new set. Gives whether anything was left out.
bool drop_changed_modules(LiveModules& live, UpdateState& updates);

inline constexpr std::chrono::milliseconds kModuleWatchInterval{60'000};
// Re-checks the modules once, then looks for changed files every `interval` until `stop`.
void watch_module_files(LiveModules& live, UpdateState& updates, std::chrono::milliseconds interval,
                        std::stop_token stop);
// The server's watch: every kModuleWatchInterval for the life of the program.
void run_module_recheck_thread(std::shared_ptr<LiveModules> live, std::shared_ptr<UpdateState> updates);

}  // namespace tolvaran
