#pragma once
// The settings and terms endpoints of the page: what is in force, changing it, and recording
// that the terms of use were agreed to. Changes are saved into config.md.
#include <optional>

#include "src/serve/app_state.h"
#include "src/serve/http/http_message.h"
#include "src/serve/json_response.h"

namespace tolvaran {

// The edition of the terms of use that agreeing records.
inline constexpr int kTermsEdition = 2;
inline constexpr std::uint16_t kDefaultApiPort = 27495;

JsonDocument build_settings_json(const AppState& state);
// POST /api/settings after its gate; `body` is null when it could not be read or parsed.
HttpResponse handle_settings_post(AppState& state, const Json* body);
// POST /api/terms/accept after its gate.
HttpResponse handle_terms_accept(AppState& state);

}  // namespace tolvaran
