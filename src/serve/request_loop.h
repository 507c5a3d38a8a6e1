#pragma once
// The request loop of one listener: routing on the raw path, the gates of each route, body
// reading with the route's limit, the handlers, and the log line of the question routes.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "src/serve/app_state.h"
#include "src/serve/http/http_listener.h"
#include "src/serve/http/http_message.h"

namespace tolvaran {

// Reads the request body, at most `limit` bytes.
using BodyReader = std::function<Result<std::string>(std::size_t limit)>;

// How much of the body the network side reads for this request before a worker sees it: the
// route's limit when the route reads a body and its gates let the request through, otherwise
// none (so the interim "100 Continue" goes only to requests whose body will be read).
std::optional<std::size_t> route_body_limit(const AppState& state, const RequestHead& head, bool is_api_port);

// The response to one request, with the headers that keep it out of other sites' frames.
// `snapshot` is the knowledge base current when it arrived.
HttpResponse route_request(const std::shared_ptr<AppState>& state, const KnowledgeBase& snapshot,
                           const RequestHead& head, const BodyReader& read_body, bool is_api_port);

// Serves requests from `listener` until it stops. Answers to questions and every refusal
// (status 400 and above) are logged.
void handle_requests(HttpListener& listener, const std::shared_ptr<AppState>& state, bool is_api_port);

// "  [{status}] {method} {path}  {ms} ms": the query string is left out, and the method and path
// are printable and cut short (with "…"), whatever bytes the request carried.
std::string request_log_line(std::string_view method, std::string_view target, double milliseconds, unsigned status);

// Prints request_log_line on standard output through the process's console writer, so that
// the request thread never waits on the console.
void log_request(std::string_view method, std::string_view target, std::chrono::steady_clock::time_point start,
                 unsigned status);

}  // namespace tolvaran
