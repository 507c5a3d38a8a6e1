#pragma once
// The program download thread: fetch the newer program the update check found and keep it
// beside the running executable only when the publisher's signature proves it is exactly the
// listed version, with its signature files next to it.
#include <filesystem>
#include <memory>

#include "src/updates/update_state.h"

namespace tolvaran {

// Thread body for the executable's own folder.
void run_program_download(DownloadJob job, std::shared_ptr<UpdateState> state);
// The same with the folder given, so that tests need not write beside the test program.
void run_program_download(DownloadJob job, std::shared_ptr<UpdateState> state, const std::filesystem::path& folder);

}  // namespace tolvaran
