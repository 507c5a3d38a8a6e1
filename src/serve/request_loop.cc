/*
 * Answers HTTP requests: handle_requests takes a request from the listener, route checks the
 * method and the Host header, and route_get or route_post applies the remaining gates and calls
 * the handler. The response then gets its safety headers and is sent. route_body_limit decides
 * from the request head alone how much body to read ahead, and repeats the gates and limits of the
 * routes that read one, so a change to either must be made in both places. The `logged` flag is
 * passed down by reference so that an answer its route has logged is not logged again by the loop.
 */
#include "src/serve/request_loop.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/text/printable_text.h"
#include "src/json/bounded_json.h"
#include "src/json/json_document.h"
#include "src/serve/chat_completions.h"
#include "src/serve/json_response.h"
#include "src/serve/page_routes.h"
#include "src/serve/query_route.h"
#include "src/serve/request_gates.h"
#include "src/serve/saved_answers.h"
#include "src/serve/settings_routes.h"
#include "src/serve/update_routes.h"

namespace tolvaran {

namespace {

// The page limits are whole multiples of 1024 because read_page_body reports limit / 1024 as KB:
// 16'384 gives "16 KB at most", while a limit in between would be reported rounded down.
constexpr std::size_t kSaveBodyLimit = 16'384;
constexpr std::size_t kSettingsBodyLimit = 65'536;
constexpr std::size_t kDownloadBodyLimit = 4'096;
// This is 4 * 1024 * 1024. The text of kChatTooLarge states the size in words, so the two change
// together.
constexpr std::uint64_t kChatBodyLimit = 4'194'304;
constexpr std::string_view kChatTooLarge = "the request is too large (4 MB at most)";
constexpr std::string_view kForeignHost = "requests must be addressed to this computer";
// What a log line keeps of a request's path and method: enough to tell requests apart, while
// a line stays short whatever a client sends.
constexpr std::size_t kLoggedPathChars = 200;
constexpr std::size_t kLoggedMethodChars = 16;

using Clock = std::chrono::steady_clock;

// A page request's JSON body of at most `limit` bytes; absent when it cannot be read or is not
// JSON. A body over `limit` or over kPageBodyLimits is refused with 413, saying which, rather
// than cut or read as something else.
std::expected<std::optional<JsonDocument>, HttpResponse> read_page_body(const RequestHead& head,
                                                                        const BodyReader& read_body, std::size_t limit) {
  const auto too_large = [limit] {
    return flat_error(413, fmt::format("the request is too large ({} KB at most)", limit / 1024));
  };
  // The declared length may be absent, so this only saves reading a body known to be too long; the
  // size check after the read covers the rest.
  if (head.content_length && *head.content_length > limit) return std::unexpected(too_large());
  // Asking for one byte more shows an overlong body: with a limit of 4'096, a body of 4'096 bytes
  // passes, while a longer one comes back as 4'097 and is refused.
  const Result<std::string> text = read_body(limit + 1);
  if (!text) return std::optional<JsonDocument>();
  if (text->size() > limit) return std::unexpected(too_large());
  auto value = parse_bounded_json(*text, kPageBodyLimits);
  // Only a breach of the parser's bounds becomes a 413; other parse errors become an empty
  // optional, so the handler decides how to answer a body that is not JSON.
  if (!value && value.error().over_limit)
    return std::unexpected(flat_error(413, fmt::format("the request is too large: {}", value.error().message)));
  if (!value) return std::optional<JsonDocument>();
  return std::optional<JsonDocument>(std::in_place, std::move(*value));
}

// The pointer leads into `body`, so the caller must keep that object alive until the handler
// returns; null stands for a body that was unreadable or not JSON.
const Json* json_or_null(const std::optional<JsonDocument>& body) { return body ? &body->json() : nullptr; }

// The test of routes that change state: a JSON request from this computer's own page.
bool passes_same_page(const RequestHead& head, bool require_json) {
  // The tests complement each other: is_local_host accepts any IP address as Host, so
  // is_loopback_peer is what keeps other computers out. A plain HTML form cannot send
  // application/json, and a script on another site needs a CORS preflight to do so.
  return (!require_json || is_json_request(head.headers)) && is_local_host(head.headers) &&
         is_loopback_peer(head.peer_address) && is_same_site_request(head.headers);
}

// The early refusals leave `logged` false, so handle_requests logs them; only a question that
// reached build_query_json is logged here.
HttpResponse answer_query(const AppState& state, const KnowledgeBase& snapshot, const RequestHead& head,
                          bool& logged) {
  if (!state.terms_accepted.load()) return refuse_terms_not_accepted();
  const std::optional<std::string> question = read_query_question(head.target);
  if (!question) return refuse_missing_question();
  const Clock::time_point start = Clock::now();
  HttpResponse response = build_query_json(snapshot, *state.product_catalogue, *question, state.show_products);
  log_request("GET", head.target, start, response.status);
  logged = true;
  return response;
}

HttpResponse answer_chat(const AppState& state, const KnowledgeBase& snapshot, const RequestHead& head,
                         const BodyReader& read_body, bool& logged) {
  if (!state.terms_accepted.load()) return refuse_terms_not_accepted();
  if (head.content_length && *head.content_length > kChatBodyLimit) return nested_error(413, kChatTooLarge);
  const Result<std::string> text = read_body(kChatBodyLimit + 1);
  if (!text) return flat_error(400, "cannot read body");
  if (text->size() > kChatBodyLimit) return nested_error(413, kChatTooLarge);
  auto body = parse_chat_body(*text);
  // The parser's error is already a complete response and is sent as it stands.
  if (!body) return std::move(body.error());
  const std::uint16_t web_port = state.web_port;
  // The switches are read once, before the answer is built, so a settings change made meanwhile
  // does not affect this answer.
  const bool note = state.endpoint_note.load();
  const bool json_mode = state.endpoint_json.load();
  // The clock starts after the body is read and parsed, so a slow upload does not count towards
  // the logged time.
  const Clock::time_point start = Clock::now();
  HttpResponse response =
      handle_chat_completions(snapshot, *state.product_catalogue, *body, web_port, note, json_mode);
  log_request(head.method, head.target, start, response.status);
  logged = true;
  return response;
}

// Order matters: the model list is answered on both ports, and the is_api_port test after it hides
// everything below. A route placed above that test would also open on the API port.
HttpResponse route_get(const std::shared_ptr<AppState>& state, const KnowledgeBase& snapshot, const RequestHead& head,
                       std::string_view path, bool is_api_port, bool& logged) {
  if (path == "/v1/models") return send_json(200, build_models_json());
  if (is_api_port) return not_found();
  if (path == "/" || path == "/index.html") return serve_page();
  if (path.starts_with("/cover/")) return serve_cover_route(path);
  if (path == "/api/query") return answer_query(*state, snapshot, head, logged);
  if (path == "/api/modules") return send_json(200, build_modules_json(snapshot));
  if (path == "/api/updates") return handle_updates_get(*state);
  if (path == "/api/settings") return send_json(200, build_settings_json(*state));
  return not_found();
}

HttpResponse route_post(const std::shared_ptr<AppState>& state, const KnowledgeBase& snapshot, const RequestHead& head,
                        const BodyReader& read_body, std::string_view path, bool is_api_port, bool& logged) {
  if (path == "/v1/chat/completions") return answer_chat(*state, snapshot, head, read_body, logged);
  if (is_api_port) return not_found();
  if (path == "/api/save") {
    if (!state->terms_accepted.load()) return refuse_terms_not_accepted();
    if (!passes_same_page(head, true)) return flat_error(403, "answers can only be saved from this page");
    // Two levels of result: the outer error is a 413 to send at once, while an empty inner
    // optional goes on to the handler as null.
    auto body = read_page_body(head, read_body, kSaveBodyLimit);
    if (!body) return std::move(body.error());
    return handle_save_request(snapshot, json_or_null(*body), state->config_file);
  }
  if (path == "/api/settings") {
    if (!passes_same_page(head, true)) return flat_error(403, "settings can only be changed from this page");
    auto body = read_page_body(head, read_body, kSettingsBodyLimit);
    if (!body) return std::move(body.error());
    return handle_settings_post(*state, json_or_null(*body));
  }
  if (path == "/api/terms/accept") {
    // No body is read here, yet the JSON content type is still required as part of the gate.
    if (!passes_same_page(head, true)) return flat_error(403, "the terms can only be agreed to from this page");
    return handle_terms_accept(*state);
  }
  if (path == "/api/updates/check") {
    // JSON is not required for this route; the Host, peer and same-site tests still apply.
    if (!passes_same_page(head, false)) return flat_error(403, "a check can only be started from this page");
    return handle_update_check(*state);
  }
  if (path == "/api/program/restart") {
    if (!passes_same_page(head, true)) return flat_error(403, "the program can only be restarted from this page");
    return handle_program_restart(*state);
  }
  if (path == "/api/modules/download") {
    if (!passes_same_page(head, true)) return flat_error(403, "modules can only be downloaded from this page");
    auto body = read_page_body(head, read_body, kDownloadBodyLimit);
    if (!body) return std::move(body.error());
    return handle_module_download(state, json_or_null(*body));
  }
  if (path == "/api/program/download") {
    if (!passes_same_page(head, true)) return flat_error(403, "the program can only be downloaded from this page");
    return handle_program_download(state);
  }
  return not_found();
}

// Sent with every routed response: no other site may show the page or a JSON answer in a frame
// (where a click could be stolen), and no browser guesses another content type.
void add_safety_headers(HttpResponse& response) {
  // These lines append without looking for existing headers, so they must run once per response; a
  // second call would send each header twice.
  response.headers.push_back({"X-Frame-Options", "DENY"});
  response.headers.push_back({"Content-Security-Policy", "frame-ancestors 'none'"});
  response.headers.push_back({"X-Content-Type-Options", "nosniff"});
}

HttpResponse route(const std::shared_ptr<AppState>& state, const KnowledgeBase& snapshot, const RequestHead& head,
                   const BodyReader& read_body, bool is_api_port, bool& logged) {
  const std::string_view path = target_path(head.target);
  const bool get = head.method == "GET";
  // The comparison is case-sensitive, and any other method, such as HEAD, gets the not-found
  // response. That includes OPTIONS, so a CORS preflight from another site is granted nothing.
  if (!get && head.method != "POST") return not_found();
  // Every route answers only requests that name this computer, so a page of another site
  // that points its own name at 127.0.0.1 reads nothing.
  if (!is_local_host(head.headers))
    return path == "/v1/chat/completions" || path == "/v1/models" ? nested_error(403, kForeignHost)
                                                                    : flat_error(403, kForeignHost);
  return get ? route_get(state, snapshot, head, path, is_api_port, logged)
             : route_post(state, snapshot, head, read_body, path, is_api_port, logged);
}

}  // namespace

// run_server hands this function to the listeners before it fills in most of AppState. It may
// therefore read only what is set before they open, which here is terms_accepted. An empty result
// refuses nothing by itself: the route makes its own checks and writes the refusal.
std::optional<std::size_t> route_body_limit(const AppState& state, const RequestHead& head, bool is_api_port) {
  if (head.method != "POST" || !is_local_host(head.headers)) return std::nullopt;
  const std::string_view path = target_path(head.target);
  if (path == "/v1/chat/completions") {
    if (!state.terms_accepted.load() || (head.content_length && *head.content_length > kChatBodyLimit))
      return std::nullopt;
    return kChatBodyLimit + 1;  // one more, to tell a body over the limit from one at it
  }
  // Requiring JSON suits the three page routes below that read a body; the other POST routes end
  // in the final else and have nothing read ahead.
  if (is_api_port || !passes_same_page(head, true)) return std::nullopt;
  std::size_t limit = 0;
  if (path == "/api/save") {
    if (!state.terms_accepted.load()) return std::nullopt;
    limit = kSaveBodyLimit;
  } else if (path == "/api/settings") {
    limit = kSettingsBodyLimit;
  } else if (path == "/api/modules/download") {
    limit = kDownloadBodyLimit;
  } else {
    return std::nullopt;
  }
  // A declared length over the limit is refused unread; otherwise one byte more is read, to
  // tell a body over the limit from one at it.
  if (head.content_length && *head.content_length > limit) return std::nullopt;
  return limit + 1;
}

HttpResponse route_request(const std::shared_ptr<AppState>& state, const KnowledgeBase& snapshot,
                           const RequestHead& head, const BodyReader& read_body, bool is_api_port) {
  // The flag is dropped here: unlike handle_requests, this function writes no log line for
  // refusals, though the question routes still log their own answers.
  bool logged = false;
  HttpResponse response = route(state, snapshot, head, read_body, is_api_port, logged);
  add_safety_headers(response);
  return response;
}

void handle_requests(HttpListener& listener, const std::shared_ptr<AppState>& state, bool is_api_port) {
  // A null request ends the loop. Several threads run it on the same listener, so what belongs to
  // one request stays in locals. An exception leaves the loop, and run_listener_thread then enters
  // it again.
  while (std::unique_ptr<IncomingRequest> request = listener.receive()) {
    const Clock::time_point start = Clock::now();
    // Holding the shared pointer keeps this knowledge base alive until the iteration ends, even if
    // the state moves on to another one.
    const std::shared_ptr<const KnowledgeBase> snapshot = state->snapshot();
    // The lambda refers to the loop's own `request`, so it must not be kept beyond this iteration.
    const BodyReader read_body = [&request](std::size_t limit) { return request->read_body(limit); };
    const RequestHead& head = request->head();
    bool logged = false;
    HttpResponse response = route(state, *snapshot, head, read_body, is_api_port, logged);
    add_safety_headers(response);
    // Answers to questions are logged by their routes; refusals of every route are logged here.
    if (!logged && response.status >= 400) log_request(head.method, head.target, start, response.status);
    // Responding comes last because it moves the response away, and the log line above still needs
    // its status.
    request->respond(std::move(response));
  }
}

std::string request_log_line(std::string_view method, std::string_view target, double milliseconds, unsigned status) {
  // For example, status 404, GET, "/x?q=1" and 12.6 ms give "  [404] GET /x  13 ms"; times under
  // half a millisecond print as 0.
  return fmt::format("  [{}] {} {}  {:.0f} ms\n", status, loggable_excerpt(method, kLoggedMethodChars),
                     loggable_excerpt(target_path(target), kLoggedPathChars), milliseconds);
}

void log_request(std::string_view method, std::string_view target, Clock::time_point start, unsigned status) {
  // The time runs until this call, so callers log after the handler returns. The steady clock
  // keeps a change of the system time from distorting it.
  const double milliseconds = std::chrono::duration<double>(Clock::now() - start).count() * 1000.0;
  print_console_text(ConsoleStream::output, request_log_line(method, target, milliseconds, status));
}

}  // namespace tolvaran
