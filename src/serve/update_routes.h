#pragma once
// The update endpoints of the page: the update report, starting a check, starting a module or
// program download, and switching to a newer program copy that lies beside the executable.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/serve/app_state.h"
#include "src/serve/http/http_message.h"
#include "src/serve/json_response.h"

namespace tolvaran {

HttpResponse handle_updates_get(const AppState& state);
HttpResponse handle_update_check(AppState& state);
// `body` is null when it could not be read or parsed.
HttpResponse handle_module_download(const std::shared_ptr<AppState>& state, const Json* body);
HttpResponse handle_program_download(const std::shared_ptr<AppState>& state);
HttpResponse handle_program_restart(AppState& state);

// The running program's arguments (without the program path) that a newer copy is started
// with, minus "--open", "--no-open", "--after-update" and "--no-handoff".
std::vector<std::string> build_restart_args(std::span<const std::string> arguments);

}  // namespace tolvaran
