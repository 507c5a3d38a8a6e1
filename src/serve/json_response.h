#pragma once
// JSON responses and the error bodies that every route shares. A reply value lives in a
// JsonDocument and is built in place as json_building.h says, so that it ends without
// allocating on the workers, also when it is given up halfway for want of memory.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/json/json_building.h"
#include "src/json/json_document.h"
#include "src/serve/http/http_message.h"

namespace tolvaran {

using Json = nlohmann::ordered_json;

// Compact JSON with keys in insertion order and non-ASCII characters as plain UTF-8; invalid
// UTF-8 in a string is written as U+FFFD. Sets the status and "Content-Type: application/json".
// Should writing ever fail, the response is a 500 with a flat error body, never a 200.
HttpResponse send_json(unsigned status, const Json& value);

// A response whose body is JSON text already written (see JsonText).
HttpResponse json_text_response(unsigned status, std::string body);

// {"error": message}: the not-found response, same-page refusals and the page's own errors.
HttpResponse flat_error(unsigned status, std::string_view message);
// {"error": {"message": message}}: the chat API's errors.
HttpResponse nested_error(unsigned status, std::string_view message);
// 404 {"error": "not found"}.
HttpResponse not_found();
// 403 with the terms body that the page recognises by its "type".
HttpResponse refuse_terms_not_accepted();

}  // namespace tolvaran
