#pragma once
// The re-check of the loaded modules against their files on disk: each module is verified
// again, and a damaged file that hides another copy of the same module is left out of a
// rebuilt module set.
#include <filesystem>
#include <memory>
#include <vector>

#include "base/error.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct AppState;

// A new module set from the folder without the skipped files; never touches the live one.
Result<KnowledgeBase> reload_modules(const std::filesystem::path& folder,
                                     const std::vector<std::filesystem::path>& skip, const ModuleKey& key);
// Verifies every live module, reports those that are not the publisher's intact copies on
// standard output, and swaps in a rebuilt set when a damaged file has an older copy.
void recheck_modules(AppState& state);
void run_module_recheck_thread(std::shared_ptr<AppState> state);

}  // namespace tolvaran
