// The chat completions endpoint: reading the request, the content modes, the note, the usage,
// the completion object and the event stream.
#include "src/serve/chat_completions.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "src/serve/http/http_listener.h"
#include "tests/serve/support/serve_fixtures.h"

namespace tolvaran::testing {
namespace {

// Tests the chat endpoint from its parts up to the whole: reading the question, the model, the
// stream flag and JSON mode from a parsed body, counting words, building a reply from a hand-made
// answer, parsing body text within limits, and last the full handler over a loaded knowledge base.
// The reply tests take their input from small_answer() and need no knowledge base; many checks
// compare exact text, so they fix member order as well as values. Refusals come back as an error
// value with an HTTP status and a JSON body. events_of() cuts a stream into events for both the
// reply tests and the handler test.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Uses the JSON library directly, not parse_chat_body(), so a case that is not valid JSON throws
// here instead of giving a refusal.
Json body(std::string_view text) { return Json::parse(text); }

TEST(ChatRequest, TheQuestionIsTheLastUserMessage) {
  // The last message with the exact role "user" decides, even when an assistant message follows
  // it. A blank one does not fall back to an earlier question, so the second case gives nothing.
  // In a content array, bare strings and string "text" members are joined with one space whatever
  // their "type" says, and other parts are skipped: "Is", 7, null, {"text":3}, "it?" gives "Is
  // it?". Outer white space is trimmed, U+3000 included, while inner runs of spaces stay.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"messages":[{"role":"system","content":"Be brief."},{"role":"user","content":"What is turmeric?"},)"
       R"({"role":"assistant","content":"A root."}]})",
       "What is turmeric?"},
      {R"({"messages":[{"role":"user","content":"What is turmeric?"},{"role":"user","content":"   "}]})", ""},
      {R"({"messages":[{"role":"User","content":"What is turmeric?"}]})", ""},
      {R"({"messages":[{"role":"user","content":[{"type":"text","text":"What is"},{"type":"image_url"},"turmeric?"]}]})",
       "What is turmeric?"},
      {R"({"messages":[{"role":"user","content":[{"type":"other","text":"Is"},7,null,{"text":3},"it?"]}]})", "Is it?"},
      {R"({"messages":[{"role":"user","content":[]}]})", ""},
      {R"({"messages":[{"role":"user","content":42}]})", ""},
      {R"({"messages":[{"role":"user"}]})", ""},
      {R"({"messages":[{"role":"user","content":"ginger"},"stray",{"role":"assistant","content":"x"}]})", "ginger"},
      {R"({"messages":[{"role":"user","content":"  What   is turmeric? \u3000"}]})", "What   is turmeric?"},
      {R"({"messages":{"role":"user","content":"ginger"}})", ""},
      {R"({"prompt":"ginger"})", ""},
      {R"([{"role":"user","content":"ginger"}])", ""},
      {R"("ginger")", ""},
  };
  for (const auto& [text, question] : cases) {
    // Each text goes through both functions: an empty result from last_user_message() is exactly
    // what read_chat_request() turns into the 400.
    EXPECT_EQ(last_user_message(body(text)), question) << text;
    const auto request = read_chat_request(body(text), false);
    if (question.empty()) {
      ASSERT_FALSE(request.has_value()) << text;
      EXPECT_EQ(request.error().status, 400u);
      EXPECT_EQ(request.error().body, R"({"error":{"message":"no user message found"}})");
    } else {
      ASSERT_TRUE(request.has_value()) << text;
      EXPECT_EQ(request->question, question);
    }
  }
}

TEST(ChatRequest, ModelAndStreamMembers) {
  const std::string messages = R"("messages":[{"role":"user","content":"ginger"}])";
  // A missing or non-string model gives the default name, but an empty string is a string and is
  // kept as sent. Streaming needs the JSON value true; "true" and 1 leave it off without refusing
  // the request.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"{" + messages + "}", "qea-knowledge-base", false},
      {"{" + messages + R"(,"model":""})", "", false},
      {"{" + messages + R"(,"model":"gpt-4o","stream":true})", "gpt-4o", true},
      {"{" + messages + R"(,"model":7,"stream":"true"})", "qea-knowledge-base", false},
      {"{" + messages + R"(,"stream":1})", "qea-knowledge-base", false},
      {"{" + messages + R"(,"stream":false})", "qea-knowledge-base", false},
  };
  for (const auto& [text, model, stream] : cases) {
    const auto request = read_chat_request(body(text), false);
    ASSERT_TRUE(request.has_value()) << text;
    EXPECT_EQ(request->model, model) << text;
    EXPECT_EQ(request->stream, stream) << text;
  }

  // The model is echoed up to 256 bytes; a longer one is refused rather than multiplied.
  EXPECT_EQ(read_chat_request(body("{" + messages + R"(,"model":")" + std::string(256, 'm') + "\"}"), false)->model,
            std::string(256, 'm'));
  const auto refused = read_chat_request(body("{" + messages + R"(,"model":")" + std::string(257, 'm') + "\"}"), false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().status, 400u);
  EXPECT_EQ(refused.error().body, R"x({"error":{"message":"the model name is too long (256 bytes at most)"}})x");
}

TEST(ChatRequest, JsonModeFromTheSettingAndTheResponseFormat) {
  // The second column is the server's setting, the third the resulting mode. A format the function
  // knows overrides the setting in either direction, whether given as an object's "type" or as a
  // bare string. Whatever it does not know, such as "xml", a number, null, a missing "type" or a
  // body that is no object, leaves the setting in force.
  const std::tuple<std::string_view, bool, bool> cases[] = {
      {R"({})", true, true},
      {R"({"response_format":{"type":"text"}})", true, false},
      {R"({"response_format":{"type":"xml"}})", true, true},
      {R"({"response_format":{"type":"JSON"}})", false, false},
      {R"({"response_format":{"type":"json_object"}})", false, true},
      {R"({"response_format":{"type":"json_schema","json_schema":{}}})", false, true},
      {R"({"response_format":"json"})", false, true},
      {R"({"response_format":"text"})", true, false},
      {R"({"response_format":{"type":5}})", true, true},
      {R"({"response_format":{"kind":"text"}})", true, true},
      {R"({"response_format":null})", false, false},
      {R"({})", false, false},
      {R"([])", true, true},
  };
  for (const auto& [text, setting, json_mode] : cases)
    EXPECT_EQ(chat_json_mode(body(text), setting), json_mode) << text << " with the setting " << setting;
}

TEST(CountWords, CountsRunsBetweenUnicodeWhiteSpace) {
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"", 0},
      {"   ", 0},
      {"What is turmeric?", 3},
      {"  What   is turmeric? ", 3},
      {"a\tb\nc\vd\fe\rf", 6},
      {"a\u0085b\u00A0c\u1680d\u2000e\u200Af\u2028g\u2029h\u202Fi\u205Fj\u3000k", 11},
      {"a\u200Bb", 1},  // zero width space is not White_Space
      {"{\n  \"a\": []\n}", 4},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(count_words(text), words) << text;
}

// The text and the document differ on purpose-relevant points: the text has 8 words (5 in the
// heading line, 3 in the fact) and the document 15 once printed, so a usage count shows which of
// the two became the content.
ChatAnswer small_answer() {
  ChatAnswer answer;
  answer.text = "Based on 1 stored fact(s):\n\nGinger eases nausea.\n";
  answer.sources = JsonDocument(
      Json::parse(R"([{"citation":1,"statement":"Ginger eases nausea.","title":"","url":"","documents":[]}])"));
  answer.products = JsonDocument(Json::array());
  // The empty array, the empty object and the non-ASCII letter each have their own form in the
  // printed document that TheNoteInBothModes compares.
  answer.document =
      JsonDocument(Json::parse(R"({"question":"ginger","found":true,"facts":[],"none":{},"list":[1,"é"]})"));
  return answer;
}

TEST(ChatReply, CompletionObjectWithPlainContentAndUsage) {
  // The last two members are JSON mode and streaming, in that order; swapping them would still
  // compile.
  const ChatRequest request{"What is ginger?", "qea-knowledge-base", false, false};
  const HttpResponse response = build_chat_reply(request, small_answer(), false);
  EXPECT_EQ(response.status, 200u);
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].value, "application/json");
  // The id and the creation time are constants, so equal input gives an equal body and the whole
  // text can be compared. Usage counts words: 3 in "What is ginger?" plus 8 in the answer make 11.
  EXPECT_EQ(response.body,
            R"({"id":"chatcmpl-qea","object":"chat.completion","created":0,"model":"qea-knowledge-base",)"
            R"("choices":[{"index":0,"message":{"role":"assistant","content":)"
            R"("Based on 1 stored fact(s):\n\nGinger eases nausea.\n"},"finish_reason":"stop"}],)"
            R"("usage":{"prompt_tokens":3,"completion_tokens":8,"total_tokens":11},)"
            R"("sources":[{"citation":1,"statement":"Ginger eases nausea.","title":"","url":"","documents":[]}],)"
            R"("products":[]})");
}

TEST(ChatReply, TheNoteInBothModes) {
  ChatRequest request{"ginger", "m", false, false};
  const std::string plain =
      Json::parse(build_chat_reply(request, small_answer(), true).body)["choices"][0]["message"]["content"];
  // Any edit that changes the note's length must change this size and the one for the JSON member
  // below, which is 11 bytes shorter because it begins at "The information presented here".
  EXPECT_EQ(kEndpointNoteText.size(), 541u);
  // The answer already ends in a line break, so the two added here leave two empty lines before
  // the note.
  EXPECT_EQ(plain, small_answer().text + "\n\n" + std::string(kEndpointNoteText));

  request.json_mode = true;
  const Json noted = Json::parse(build_chat_reply(request, small_answer(), true).body);
  const std::string pretty = noted["choices"][0]["message"]["content"];
  const Json content = Json::parse(pretty);
  // This relies on Json keeping members in insertion order: the note is appended after the
  // answer's own members.
  EXPECT_EQ(keys_of(content).back(), "notes");
  const std::string notes = content["notes"];
  EXPECT_EQ(notes.size(), 530u);
  EXPECT_TRUE(notes.starts_with("The information presented here"));
  // Completion words are counted on the content as sent, after the note is added and the document
  // is printed with its indentation, not on the answer's plain text.
  EXPECT_EQ(noted["usage"]["completion_tokens"], count_words(pretty));

  const Json bare = Json::parse(build_chat_reply(request, small_answer(), false).body);
  // Without the note the document is unchanged: two spaces per level, empty containers kept on one
  // line, and é written as its two UTF-8 bytes instead of an escape.
  EXPECT_EQ(bare["choices"][0]["message"]["content"],
            "{\n"
            "  \"question\": \"ginger\",\n"
            "  \"found\": true,\n"
            "  \"facts\": [],\n"
            "  \"none\": {},\n"
            "  \"list\": [\n"
            "    1,\n"
            "    \"\xC3\xA9\"\n"
            "  ]\n"
            "}");
  // Brackets standing alone count as words: 10 up to and including "list":, then [, 1, with its
  // comma, "é", ] and }.
  EXPECT_EQ(bare["usage"]["completion_tokens"], 15);
}

// Cuts at blank lines. This cannot split an event in the middle, because line breaks inside the
// JSON are written as the two characters \n. An empty stream gives no events.
std::vector<std::string> events_of(const std::string& stream) {
  std::vector<std::string> events;
  for (std::size_t from = 0; from < stream.size();) {
    const std::size_t end = stream.find("\n\n", from);
    // Text after the last blank line is kept as an event, so a stream that lacks its closing blank
    // line still shows that text to the checks.
    if (end == std::string::npos) {
      events.push_back(stream.substr(from));
      break;
    }
    events.push_back(stream.substr(from, end - from));
    // Stepping over both line breaks means a stream that ends in a blank line yields no empty
    // event at its end.
    from = end + 2;
  }
  return events;
}

TEST(ChatReply, StreamOfFourEvents) {
  const ChatRequest request{"ginger", "qea-knowledge-base", false, true};
  const HttpResponse response = build_chat_reply(request, small_answer(), false);
  EXPECT_EQ(response.status, 200u);
  ASSERT_EQ(response.headers.size(), 2u);
  EXPECT_EQ(response.headers[0].name, "Content-Type");
  EXPECT_EQ(response.headers[0].value, "text/event-stream");
  EXPECT_EQ(response.headers[1].name, "Cache-Control");
  EXPECT_EQ(response.headers[1].value, "no-cache");

  EXPECT_TRUE(response.body.starts_with(
      R"(data: {"id":"chatcmpl-qea","object":"chat.completion.chunk","created":0,"model":"qea-knowledge-base",)"
      R"("choices":[{"index":0,"delta":{"role":"assistant"},"finish_reason":null}]})"
      "\n\n"));
  EXPECT_TRUE(response.body.ends_with("\n\ndata: [DONE]\n\n"));
  // The order is fixed: the role alone, the whole content in one piece, the finish reason with the
  // usage and the lists, then the end marker.
  const std::vector<std::string> events = events_of(response.body);
  ASSERT_EQ(events.size(), 4u) << response.body;
  for (const std::string& event : events) EXPECT_TRUE(event.starts_with("data: ")) << event;

  // The six bytes skipped are "data: ", which the loop above has checked on each event.
  const Json second = Json::parse(events[1].substr(6));
  EXPECT_EQ(second.dump(),
            R"({"id":"chatcmpl-qea","object":"chat.completion.chunk","created":0,"model":"qea-knowledge-base",)"
            R"("choices":[{"index":0,"delta":{"content":)" +
                Json(small_answer().text).dump() + R"(},"finish_reason":null}]})");
  const Json third = Json::parse(events[2].substr(6));
  // Usage, sources and products travel in the closing chunk, after the members that each chunk
  // has.
  EXPECT_EQ(keys_of(third), (std::vector<std::string>{"id", "object", "created", "model", "choices", "usage",
                                                      "sources", "products"}));
  EXPECT_EQ(third["choices"].dump(), R"([{"index":0,"delta":{},"finish_reason":"stop"}])");
  EXPECT_EQ(third["usage"].dump(), R"({"prompt_tokens":1,"completion_tokens":8,"total_tokens":9})");
  EXPECT_EQ(third["sources"], small_answer().sources.json());
  // The end marker is not JSON, so it is compared as text and must not be parsed like the events
  // before it.
  EXPECT_EQ(events[3], "data: [DONE]");
}

TEST(ParseChatBody, RefusesTextThatIsNotJson) {
  // In order: no text, an unclosed object, a mismatched bracket, a cut-off literal, a number too
  // large for a double, and a second document after a complete one.
  for (std::string_view text : {"", "{", "{\"messages\": [}", "nul", "1e999", "[] []"}) {
    const auto parsed = parse_chat_body(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error().status, 400u);
    const Json error = Json::parse(parsed.error().body);
    const std::string message = error["error"]["message"];
    EXPECT_TRUE(message.starts_with("bad json: ")) << message;
    // The library's own exception tag must be stripped from the message that the client sees.
    EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
    // "bad json: " is 10 bytes long, so a longer message proves that a reason follows it.
    EXPECT_GT(message.size(), 10u);
  }
  // The parser accepts a valid document of any type; a body that is no object is turned away
  // later, when no user message is found in it.
  EXPECT_EQ(parse_chat_body("[]").value().json(), Json::array());

  // Nesting, members and values are bounded while parsing: 64 levels parse, one more (or
  // 4 MiB of "[", which would cost hundreds of megabytes parsed) is refused; brackets inside
  // strings do not count.
  const auto nested = [](std::size_t depth, std::string_view inside = "") {
    return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
  };
  EXPECT_TRUE(parse_chat_body(nested(64)).has_value());
  // The array is already at level 64, so counting a single bracket from the string would refuse
  // it. The escaped quote does not end the string, and the bracket after it is still text.
  EXPECT_TRUE(parse_chat_body(nested(64, R"("[[[{{{\"[")")).has_value());
  std::string many_keys = "{";
  // The loop includes 1,000, so the keys run from "0" to "1000": 1,001 members, one over the
  // bound.
  for (int i = 0; i <= 1'000; ++i) many_keys += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  many_keys += "}";
  std::string many_values = "[";
  // 100,000 empty objects are within the bound by themselves; the array around them is the value
  // that exceeds it.
  for (int i = 0; i < 100'000; ++i) many_values += i ? ",{}" : "{}";
  many_values += "]";
  // An object counts as a level just as an array does, so {"a": ...} around 64 arrays is level 65.
  // The run of 4,194,304 opening brackets is reported as too deep and not as unfinished, which
  // shows that parsing stops at the bound and not at the end of the text.
  const std::pair<std::string, std::string_view> refusals[] = {
      {nested(65), "the document nests deeper than 64 levels"},
      {std::string(4u << 20, '['), "the document nests deeper than 64 levels"},
      {"{\"a\":" + nested(64) + "}", "the document nests deeper than 64 levels"},
      {many_keys, "an object has more than 1000 members"},
      {many_values, "the document holds more than 100000 values"},
  };
  for (const auto& [text, reason] : refusals) {
    const auto refused = parse_chat_body(text);
    ASSERT_FALSE(refused.has_value()) << reason;
    EXPECT_EQ(refused.error().status, 400u);
    EXPECT_EQ(Json::parse(refused.error().body)["error"]["message"], "bad json: " + std::string(reason));
  }
  EXPECT_EQ(parse_chat_body(R"({"b":1,"a":2})").value().json().dump(), R"({"b":1,"a":2})");
}

class ChatCompletionsTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    kb_ = load(ginger_modules());
  }
  // Sends text through the parser and then the handler. The two flags are the server's settings
  // for the note and for JSON mode, and 9090 is the port that shows up in the concept map address.
  HttpResponse ask(std::string_view text, bool note = false, bool json = false) {
    auto parsed = parse_chat_body(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    // A failed parse is recorded above and the handler then gets a null document, so the test goes
    // on without reading a value that is not there.
    return handle_chat_completions(kb_, {}, parsed ? parsed->json() : Json(), 9090, note, json);
  }
  KnowledgeBase kb_;
};

TEST_F(ChatCompletionsTest, AnswersTheLastUserMessage) {
  const Json reply = Json::parse(
      ask(R"({"model":"local","messages":[{"role":"user","content":"  What   does ginger do? "}]})", false, true).body);
  EXPECT_EQ(reply["id"], "chatcmpl-qea");
  EXPECT_EQ(reply["created"], 0);
  EXPECT_EQ(reply["model"], "local");
  // In JSON mode the content is a string that itself holds JSON, hence the second parse.
  const Json document = Json::parse(reply["choices"][0]["message"]["content"].get<std::string>());
  // The trimmed question is echoed with its inner spaces, while the usage below counts it as 4
  // words.
  EXPECT_EQ(document["question"], "What   does ginger do?");
  EXPECT_EQ(document["found"], true);
  EXPECT_EQ(document["matched_topic"], true);
  EXPECT_EQ(document["message"], "Based on 3 stored fact(s).");
  EXPECT_EQ(document["concept_map_url"], "http://127.0.0.1:9090/");
  EXPECT_FALSE(document.contains("notes"));
  EXPECT_EQ(reply["sources"].size(), 2u);
  const Json& usage = reply["usage"];
  EXPECT_EQ(usage["prompt_tokens"], 4);
  EXPECT_EQ(usage["total_tokens"].get<std::uint64_t>(),
            usage["prompt_tokens"].get<std::uint64_t>() + usage["completion_tokens"].get<std::uint64_t>());

  // This request names no model, so the chunks carry the default name.
  const HttpResponse streamed =
      ask(R"({"messages":[{"role":"user","content":"What does ginger do?"}],"stream":true,"response_format":"text"})",
          true);
  EXPECT_TRUE(streamed.body.starts_with(
      R"(data: {"id":"chatcmpl-qea","object":"chat.completion.chunk","created":0,"model":"qea-knowledge-base",)"));
  const std::vector<std::string> events = events_of(streamed.body);
  ASSERT_EQ(events.size(), 4u);
  const std::string content = Json::parse(events[1].substr(6))["choices"][0]["delta"]["content"];
  EXPECT_TRUE(content.starts_with("Based on 3 stored fact(s):\n\n--- summary ---\n\n")) << content;
  // The note is part of the content event, so turning it on does not add a fifth event.
  EXPECT_TRUE(content.ends_with("\n\n" + std::string(kEndpointNoteText))) << content;
}

TEST_F(ChatCompletionsTest, RefusalsAndUnknownQuestions) {
  // All of these parse as JSON, yet none holds a question with text in it, so they share one
  // refusal.
  for (std::string_view text : {"[]", "\"What does ginger do?\"", "{}", R"({"messages":[{"role":"user","content":" "}]})"}) {
    const HttpResponse response = ask(text);
    EXPECT_EQ(response.status, 400u) << text;
    EXPECT_EQ(response.body, R"({"error":{"message":"no user message found"}})") << text;
  }
  // The reply repeats the question: one too long for a reply to carry is refused with 413,
  // never answered with a reply the listener cannot send.
  const auto asking = [](std::string_view question) {
    // Dumping the object escapes the question properly, which the control characters used below
    // need to form valid JSON.
    return Json{{"messages", Json::array({Json{{"role", "user"}, {"content", question}}})}}.dump();
  };
  // The 21 bytes in front put the question over the limit by exactly that much.
  const std::string too_long = "What does ginger do? " + std::string(kMaxChatQuestionBytes, 'g');
  const HttpResponse long_question = ask(asking(too_long));
  EXPECT_EQ(long_question.status, 413u);
  EXPECT_EQ(long_question.body, R"x({"error":{"message":"the question is too long (256 KB at most)"}})x");
  // In JSON mode the document repeats the question, and a control character in it is written
  // as six bytes, then seven inside the reply's string.
  const std::string escaped = "What does ginger do? " + std::string(200'000, '\x01');
  const HttpResponse large_reply = ask(asking(escaped), false, true);
  EXPECT_EQ(large_reply.status, 413u);
  EXPECT_EQ(large_reply.body, R"({"error":{"message":"the answer to this question is too large to send"}})");
  // The same question succeeds in plain mode, so the refusal depends on the reply that was built
  // and not on the question alone.
  EXPECT_EQ(ask(asking(escaped), false, false).status, 200u);
  // Same length, but plain letters need no escaping and stay one byte each, so the reply fits with
  // more than 16,384 bytes to spare.
  const HttpResponse longest = ask(asking("What does ginger do? " + std::string(200'000, 'g')), false, true);
  EXPECT_EQ(longest.status, 200u);
  EXPECT_LT(longest.body.size(), kMaxResponseBytes - 16'384);

  // Finding nothing is an ordinary answer with status 200, and its text names the question.
  const HttpResponse unknown = ask(R"({"messages":[{"role":"user","content":"What is zorb?"}]})");
  EXPECT_EQ(unknown.status, 200u);
  EXPECT_EQ(Json::parse(unknown.body)["choices"][0]["message"]["content"],
            "I have no stored knowledge matching: What is zorb?\n");
}

}  // namespace
}  // namespace tolvaran::testing
