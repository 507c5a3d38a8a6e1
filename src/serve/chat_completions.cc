/*
 * Answers a chat completions request in stages: the parsed body is read into a checked request,
 * the question is answered from the knowledge base, the answer is rendered, and the result is
 * packed as one JSON completion or as an event stream. A stage that fails yields a ready error
 * response and the later ones do not run. Both forms of reply are built whole in memory before
 * they are returned, which lets the last step measure the body and send an error in its place.
 * Parsing the raw body is a separate call that has to come first.
 */
#include "src/serve/chat_completions.h"

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "src/answer/answer_question.h"
#include "src/modules/json_members.h"
#include "src/json/bounded_json.h"
#include "src/serve/http/http_listener.h"

namespace tolvaran {

namespace {

constexpr std::string_view kBadJson = "bad json: ";
constexpr std::string_view kNoUserMessage = "no user message found";
constexpr std::string_view kQueryFailed = "query failed: ";
constexpr std::string_view kModelTooLong = "the model name is too long (256 bytes at most)";
constexpr std::string_view kQuestionTooLong = "the question is too long (256 KB at most)";
constexpr std::string_view kReplyTooLarge = "the answer to this question is too large to send";
// Room left under the listener's cap on a response for the head and the chunk framing.
constexpr std::size_t kMaxChatReplyBytes = kMaxResponseBytes - 16'384;
constexpr std::string_view kEventStart = "data: ";
constexpr std::string_view kEventEnd = "\n\n";
constexpr std::string_view kStreamDone = "data: [DONE]\n\n";

// Accepts content as one string or as a list of parts, each a string or an object with a text
// member; parts without text are passed over. The list "Is", {"text": "tea"}, {"type":
// "image_url"} gives "Is tea". Any other content counts as empty.
std::string content_text(const Json* content) {
  if (content == nullptr) return {};
  if (content->is_string()) return content->get<std::string>();
  if (!content->is_array()) return {};
  std::string joined;
  bool first = true;
  for (const Json& part : *content) {
    const Json* text = part.is_string() ? &part : object_member(part, "text");
    if (text == nullptr || !text->is_string()) continue;
    // A flag, not a test for empty text, decides on the space: an empty first part still puts a
    // space before the second. The caller trims it away.
    if (!first) joined.push_back(' ');
    joined += text->get_ref<const std::string&>();
    first = false;
  }
  return joined;
}

// A missing model or one that is not a string falls back to the default name; an empty string is
// kept as given.
std::string chat_model(const Json& body) {
  const Json* model = object_member(body, "model");
  return model != nullptr && model->is_string() ? model->get<std::string>() : std::string(kDefaultChatModel);
}

// Only the JSON value true asks for a stream. The number 1 or the string "true" gets a whole
// completion.
bool wants_stream(const Json& body) {
  const Json* stream = object_member(body, "stream");
  return stream != nullptr && stream->is_boolean() && stream->get<bool>();
}

// Writes JSON on a single line, as append_event needs: a raw line break would cut an event's data
// short. Bytes that are not valid UTF-8 are replaced, where the default handler would throw.
std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A reply's members up to its one choice, which it gives holding only its "index": a whole
// completion's ("chat.completion") or a streamed chunk's ("chat.completion.chunk").
Json& start_reply(JsonDocument& document, std::string_view object, std::string_view model) {
  Json& body = document.json() = Json::object();
  // The id and the creation time are constants, so the chunks of one stream agree on them without
  // passing anything along.
  json_member(body, "id") = kChatCompletionId;
  json_member(body, "object") = std::string(object);
  json_member(body, "created") = 0;
  json_member(body, "model") = std::string(model);
  Json& choices = json_member(body, "choices") = Json::array();
  Json& choice = choices.emplace_back(Json::object());
  json_member(choice, "index") = 0;
  return choice;
}

Json& start_chunk(JsonDocument& chunk, std::string_view model) {
  return start_reply(chunk, "chat.completion.chunk", model);
}

void append_event(std::string& body, const Json& chunk) {
  body += kEventStart;
  body += compact(chunk);
  body += kEventEnd;
}

// Sends three chunks and the end mark: the role, then the whole content in one piece, then the
// finish reason with the usage, sources and products. The content is not split, so a client sees
// it arrive at once.
HttpResponse event_stream(std::string_view model, const std::string& content, const Json& usage,
                          const ChatAnswer& answer) {
  HttpResponse response;
  {
    JsonDocument opening;
    Json& choice = start_chunk(opening, model);
    json_member(json_member(choice, "delta"), "role") = "assistant";
    json_member(choice, "finish_reason") = nullptr;
    append_event(response.body, opening);
  }
  {
    JsonDocument text;
    Json& choice = start_chunk(text, model);
    json_member(json_member(choice, "delta"), "content") = content;
    json_member(choice, "finish_reason") = nullptr;
    append_event(response.body, text);
  }
  JsonDocument closing;
  Json& choice = start_chunk(closing, model);
  // The last chunk adds no text, but its delta is still an object, so clients can read it like
  // those of the earlier chunks.
  json_member(choice, "delta") = Json::object();
  json_member(choice, "finish_reason") = "stop";
  copy_json(usage, json_member(closing.json(), "usage"));
  copy_json(answer.sources.json(), json_member(closing.json(), "sources"));
  copy_json(answer.products.json(), json_member(closing.json(), "products"));
  append_event(response.body, closing);

  response.body += kStreamDone;
  response.headers.push_back({"Content-Type", "text/event-stream"});
  response.headers.push_back({"Cache-Control", "no-cache"});
  return response;
}

HttpResponse completion(std::string_view model, const std::string& content, const Json& usage,
                        const ChatAnswer& answer) {
  JsonDocument document;
  Json& choice = start_reply(document, "chat.completion", model);
  Json& reply = document.json();
  Json& message = json_member(choice, "message") = Json::object();
  json_member(message, "role") = "assistant";
  json_member(message, "content") = content;
  // Added after the message is filled, since a new member of the choice may move the message and
  // leave the reference to it dangling.
  json_member(choice, "finish_reason") = "stop";
  copy_json(usage, json_member(reply, "usage"));
  copy_json(answer.sources.json(), json_member(reply, "sources"));
  copy_json(answer.products.json(), json_member(reply, "products"));
  return send_json(200, document);
}

}  // namespace

std::expected<JsonDocument, HttpResponse> parse_chat_body(std::string_view body) {
  auto parsed = parse_bounded_json(body, kChatBodyLimits);
  // Syntax errors, numbers too large for a double and bodies over the limits all land here.
  if (!parsed) return std::unexpected(nested_error(400, std::string(kBadJson) + parsed.error().message));
  return JsonDocument(std::move(*parsed));
}

std::string last_user_message(const Json& body) {
  const Json* messages = object_member(body, "messages");
  if (messages == nullptr || !messages->is_array()) return {};
  for (auto it = messages->rbegin(); it != messages->rend(); ++it) {
    const Json* role = object_member(*it, "role");
    if (role == nullptr || !role->is_string() || role->get_ref<const std::string&>() != "user") continue;
    // The search ends at the last user message even when its text is empty. An earlier question is
    // not taken up in its place; the request is then refused for having no user message.
    return std::string(trim_white_space(content_text(object_member(*it, "content"))));
  }
  return {};
}

// A format named in the request wins over the endpoint's setting, whether given as a string or as
// an object with a string type. With the setting on, {"type": "text"} still gives plain text,
// while an unknown name such as "xml" leaves the setting in force.
bool chat_json_mode(const Json& body, bool endpoint_json) {
  const Json* format = object_member(body, "response_format");
  if (format == nullptr) return endpoint_json;
  const Json* type = object_member(*format, "type");
  // Falls back to the format value itself, which covers the plain string form. A null, or an
  // object without a string type, fails the string test below and gives the endpoint's setting.
  const Json* chosen = type != nullptr && type->is_string() ? type : format;
  if (!chosen->is_string()) return endpoint_json;
  const std::string& text = chosen->get_ref<const std::string&>();
  if (text == "json" || text == "json_object" || text == "json_schema") return true;
  if (text == "text") return false;
  return endpoint_json;
}

std::expected<ChatRequest, HttpResponse> read_chat_request(const Json& body, bool endpoint_json) {
  ChatRequest request;
  request.json_mode = chat_json_mode(body, endpoint_json);
  request.question = last_user_message(body);
  // Checked after trimming, so a question of nothing but white space is refused as well. The size
  // limits that follow count bytes, not characters.
  if (request.question.empty()) return std::unexpected(nested_error(400, kNoUserMessage));
  // The reply repeats the question; a longer one would only make a reply too large to send.
  if (request.question.size() > kMaxChatQuestionBytes) return std::unexpected(nested_error(413, kQuestionTooLong));
  request.model = chat_model(body);
  // The model text is echoed in every chunk of the reply; a long one only multiplies the reply.
  if (request.model.size() > kMaxChatModelBytes) return std::unexpected(nested_error(400, kModelTooLong));
  request.stream = wants_stream(body);
  return request;
}

std::uint64_t count_words(std::string_view text) {
  std::uint64_t words = 0;
  bool in_word = false;
  // Steps by decoded characters, so white space outside ASCII separates words too. A word is
  // counted at its first character: " green  tea " gives 2, whatever the run of spaces between.
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decode_utf8(text, pos);
    pos += c.length;
    const bool space = is_white_space(c.code_point);
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

// Settles the content first, note included, so that the word counts cover just what is sent and
// both reply forms carry the same text.
HttpResponse build_chat_reply(const ChatRequest& request, const ChatAnswer& answer, bool endpoint_note) {
  std::string content;
  if (request.json_mode) {
    JsonDocument document;
    // The note is added to a copy, as the rendered answer is read-only here.
    copy_json(answer.document.json(), document.json());
    // The member name takes the place of the heading, which is cut off by its length; this relies
    // on the note text beginning with that heading.
    if (endpoint_note)
      json_member(document.json(), "notes") = std::string(kEndpointNoteText.substr(kEndpointNoteHeading.size()));
    // This text becomes a string inside the reply and is escaped a second time there. A quotation
    // mark in the question takes one byte, two in this document and four in the reply.
    content = document.json().dump(2, ' ', false, Json::error_handler_t::replace);
  } else {
    content = answer.text;
    if (endpoint_note) {
      content += "\n\n";
      content += kEndpointNoteText;
    }
  }

  // The token figures are word counts: a question of 3 words and a content of 40 report 3, 40 and
  // 43.
  const std::uint64_t prompt_tokens = count_words(request.question);
  const std::uint64_t completion_tokens = count_words(content);
  JsonDocument usage(Json::object());
  json_member(usage.json(), "prompt_tokens") = prompt_tokens;
  json_member(usage.json(), "completion_tokens") = completion_tokens;
  json_member(usage.json(), "total_tokens") = prompt_tokens + completion_tokens;

  if (request.stream) return event_stream(request.model, content, usage, answer);
  return completion(request.model, content, usage, answer);
}

HttpResponse handle_chat_completions(const KnowledgeBase& base, const ProductCatalogue& catalogue, const Json& body,
                                     std::uint16_t web_port, bool endpoint_note, bool endpoint_json) {
  const std::expected<ChatRequest, HttpResponse> request = read_chat_request(body, endpoint_json);
  if (!request) return request.error();
  const Result<Answer> answer = answer_question(base, request->question, kChatFactLimit, 0);
  // A failed query is reported as a server error with its message. An answer without facts is not
  // a failure; it goes on to be rendered as a normal reply.
  if (!answer) return nested_error(500, std::string(kQueryFailed) + answer.error().message);
  const ChatAnswer rendered = render_chat_answer(request->question, answer->supporting_facts, answer->matched,
                                                 answer->concept_map, answer->summary, web_port, catalogue,
                                                 answer->reading);
  // The size test below applies to the finished body, so it covers an event stream as well as a
  // single completion.
  HttpResponse reply = build_chat_reply(*request, rendered, endpoint_note);
  // Escapes can still make a reply to a long question outgrow what the listener sends.
  if (reply.body.size() > kMaxChatReplyBytes) return nested_error(413, kReplyTooLarge);
  return reply;
}

}  // namespace tolvaran
