#pragma once
// One update check (the program entry and the module catalogue of the publisher's manifest,
// stored as two status records), the update thread that checks at launch and daily, and
// one-shot checks.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/updates/update_state.h"

namespace tolvaran {

// The program status record for a manifest that was read.
JsonDocument program_status_from_manifest(const nlohmann::ordered_json& manifest);

// Runs one check and stores its records; returns at once when every switch is off or another
// check is running.
void run_update_check(UpdateState& state);

// The launch notices for the stored records, each without indentation or line end.
std::vector<std::string> update_notices(const UpdateState& state);

// Checks at once, prints the notices of the first check, then checks again every day; never
// returns.
[[noreturn]] void run_update_thread(std::shared_ptr<UpdateState> state);
void run_update_check_once(std::shared_ptr<UpdateState> state);

}  // namespace tolvaran
