#pragma once
// The module download thread: fetch the chosen module, prove that it is the publisher's signed
// copy of exactly that module and version, place it in the modules folder and swap in a
// rebuilt module set while requests keep answering from the one they took.
#include <memory>

#include "src/updates/update_state.h"

namespace tolvaran {

struct LiveModules;

// Thread body. Reports through the job's download entry in `updates` and standard output; the
// entry ends "done" or "failed" whatever happens.
void run_module_download(DownloadJob job, std::shared_ptr<LiveModules> live, std::shared_ptr<UpdateState> updates);

// "{key}-{version}" or "{key}" when the version is empty.
std::string module_file_base(const DownloadJob& job);

}  // namespace tolvaran
