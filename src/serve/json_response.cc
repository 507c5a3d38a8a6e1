/*
 * Turns JSON values and ready-made JSON text into HTTP responses. The error builders fill a
 * document in place and pass it to `send_json`, which writes it out and falls back to a fixed body
 * when writing throws.
 */
#include "src/serve/json_response.h"

namespace tolvaran {

namespace {

constexpr std::string_view kTermsMessage =
    "Tolvaran's terms of use have not been agreed to yet. Open Tolvaran in a browser on this computer and choose "
    "\"I agree\" once (or start the program with --accept-terms). After that, questions are answered.";

HttpResponse json_response(unsigned status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.headers.push_back({"Content-Type", "application/json"});
  response.body = std::move(body);
  return response;
}

}  // namespace

HttpResponse send_json(unsigned status, const Json& value) {
  try {
    // The replace handler matters: the default one throws on invalid UTF-8, which would turn a
    // whole reply into a 500.
    return json_response(status, value.dump(-1, ' ', false, Json::error_handler_t::replace));
  } catch (const std::exception&) {
    // Only memory exhaustion gets here; the client learns that something failed.
    return json_response(500, R"({"error":"the response could not be written"})");
  }
}

HttpResponse json_text_response(unsigned status, std::string body) { return json_response(status, std::move(body)); }

HttpResponse flat_error(unsigned status, std::string_view message) {
  JsonDocument body(Json::object());
  json_member(body.json(), "error") = std::string(message);
  return send_json(status, body);
}

HttpResponse nested_error(unsigned status, std::string_view message) {
  JsonDocument body(Json::object());
  // The reference points into the body, and ordered_json keeps its members in a vector, so adding
  // another body member while `error` is in use could leave it dangling.
  Json& error = json_member(body.json(), "error") = Json::object();
  json_member(error, "message") = std::string(message);
  return send_json(status, body);
}

HttpResponse not_found() { return flat_error(404, "not found"); }

HttpResponse refuse_terms_not_accepted() {
  JsonDocument body(Json::object());
  Json& error = json_member(body.json(), "error") = Json::object();
  json_member(error, "type") = "terms_not_accepted";
  json_member(error, "message") = std::string(kTermsMessage);
  return send_json(403, body);
}

}  // namespace tolvaran
