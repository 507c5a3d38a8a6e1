#pragma once
// The module catalogue check: the publisher's module list against the installed modules,
// giving the module status record with the new and the newer modules.
#include <vector>

#include <nlohmann/json.hpp>

#include "src/json/json_document.h"
#include "src/modules/module_listing.h"

namespace tolvaran {

// Only this many list elements are looked at.
inline constexpr std::size_t kMaxCatalogueEntries = 500;

std::vector<InstalledModule> snapshot_installed_modules(const std::vector<InstalledModule>& installed);

// {"status": "ok", "detail", "updates", "available"}, or the "unavailable" record when the
// manifest holds no module list. No side effects.
JsonDocument check_module_catalogue(const nlohmann::ordered_json& manifest,
                                    const std::vector<InstalledModule>& installed);

}  // namespace tolvaran
