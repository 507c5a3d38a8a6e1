#pragma once
// The read-only routes that need no gate: the page, the model list, the module list and the
// cover images, plus the page tag that fingerprints the page and the program version.
#include <string>
#include <string_view>

#include "src/modules/knowledge_base.h"
#include "src/serve/http/http_message.h"
#include "src/serve/json_response.h"

namespace tolvaran {

// The placeholder in the compiled-in page that serving replaces with the page tag.
inline constexpr std::string_view kPageTagPlaceholder = "__TOLVARAN_BUILD__";

// 12 lower-case hex digits: the start of the BLAKE3 hash of the page as stored, the program
// version and its publish date. Computed once per process.
const std::string& compute_page_tag();

// 200 with the page, every placeholder replaced by the page tag.
HttpResponse serve_page();
JsonDocument build_models_json();
JsonDocument build_modules_json(const KnowledgeBase& base);
// 200 with the JPEG of a "/cover/{32 hex}.jpg" path (query string already cut), else not found.
HttpResponse serve_cover_route(std::string_view path);

}  // namespace tolvaran
