#pragma once
// The publisher's update manifest: fetching and parsing one document, and finding its
// program entry, platform entry and module list.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "src/json/json_document.h"
#include "src/updates/https_client.h"

namespace tolvaran {

inline constexpr std::size_t kMaxManifestBytes = 1'048'576;
// The platform entry this build reads from a manifest's "platforms".
inline constexpr const char* kManifestPlatform = "linux";

// Connect within 6 seconds, the whole exchange within 12.
HttpsTimeouts manifest_timeouts();

// The parsed document, or one of the fixed sentences the page shows for a failed fetch.
Result<JsonDocument> fetch_manifest(std::string_view address);
Result<JsonDocument> fetch_manifest(std::string_view address, const HttpsTimeouts& timeouts);
// A fetched document's JSON; malformed or over kManifestLimits (a manifest nests three or four
// levels and holds a few thousand values) gives the fixed sentence for invalid JSON.
Result<JsonDocument> parse_manifest_body(std::string_view body);

// The root's "program" object, else the root itself.
const nlohmann::ordered_json& manifest_program_entry(const nlohmann::ordered_json& manifest);
// The program entry's platforms entry for this build, or null.
const nlohmann::ordered_json* manifest_platform_entry(const nlohmann::ordered_json& program);
// The root's "modules" array, else the root when it is an array, else null.
const nlohmann::ordered_json* manifest_module_list(const nlohmann::ordered_json& manifest);

}  // namespace tolvaran
