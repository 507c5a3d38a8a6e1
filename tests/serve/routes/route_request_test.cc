/*
 * Checks what the router decides for whole requests: which paths exist on which port, which gate
 * refuses first, how much of a body is read and what is printed. Most tests take a request that
 * would pass, spoil one header, address or length, and compare the status and body that send()
 * returns; others ask route_body_limit() or request_log_line() directly. A body_reads_ of zero
 * shows that a refusal came before the body was touched. Each test gets a new AppState, so a
 * changed flag does not carry over.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/platform/console_lines.h"
#include "src/serve/page_routes.h"
#include "src/serve/request_loop.h"
#include "tests/serve/routes/app_state_fixture.h"
#include "tests/support/wait_until.h"

namespace tolvaran::testing {
namespace {

using RouteRequestTest = AppStateTest;

// The query string is cut off before matching, and the rest must agree in case and to the last
// slash. The API port answers the model list but none of the page's own routes, while the web port
// answers both.
TEST_F(RouteRequestTest, PathsAreMatchedExactly) {
  struct Case {
    const char* method;
    const char* target;
    bool api_port;
    unsigned status;
  };
  const Case cases[] = {
      {"GET", "/", false, 200},
      {"GET", "/index.html?x=1", false, 200},
      {"GET", "/Index.html", false, 404},
      {"GET", "/index.html/", false, 404},
      {"GET", "/", true, 404},
      {"GET", "/v1/models", true, 200},
      {"GET", "/v1/models", false, 200},
      {"GET", "/api/modules", true, 404},
      {"GET", "/api/query?q=x", true, 404},
      {"GET", "/api/settings", true, 404},
      {"HEAD", "/", false, 404},
      {"OPTIONS", "/v1/chat/completions", false, 404},
      {"DELETE", "/api/settings", false, 404},
      {"POST", "/api/settings", true, 404},
      {"POST", "/api/unknown", false, 404},
      {"GET", "/cover/00000000000000000000000000000000.jpg", false, 404},
      {"GET", "/cover/whatever", false, 404},
  };
  for (const Case& c : cases) {
    Request request;
    request.method = c.method;
    request.target = c.target;
    const HttpResponse response = send(request, c.api_port);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.target << (c.api_port ? " (API)" : "");
    // A wrong method, a wrong port and an unknown path share one body, so a client cannot tell
    // from it that the route exists elsewhere.
    if (c.status == 404) {
      EXPECT_EQ(response.body, R"({"error":"not found"})");
    }
  }
}

TEST_F(RouteRequestTest, PageCarriesTheTagAndBothPathsAgree) {
  Request request;
  const HttpResponse root = send(request);
  request.target = "/index.html";
  EXPECT_EQ(send(request).body, root.body);
  // Both checks are needed: the first shows that the placeholder is gone, the second that the tag
  // has taken its place rather than nothing.
  EXPECT_EQ(root.body.find("__TOLVARAN_BUILD__"), std::string::npos);
  EXPECT_NE(root.body.find(compute_page_tag()), std::string::npos);
  // Headers are read by position, so the content type has to stay first and the cache rule second.
  EXPECT_EQ(root.headers.at(0).value, "text/html; charset=utf-8");
  EXPECT_EQ(root.headers.at(1).value, "no-store");
}

// Compares whole bodies, key order included. The zero counts come from the fixture's empty
// knowledge base, while the program's version and publication day are part of the expected text
// and have to change here along with the program.
TEST_F(RouteRequestTest, ListsAnswerTheirFixedBodies) {
  Request request;
  request.target = "/v1/models";
  EXPECT_EQ(send(request).body,
            R"({"object":"list","data":[{"id":"qea-knowledge-base","object":"model","created":0,"owned_by":"local"}]})");
  request.target = "/api/modules";
  EXPECT_EQ(send(request).body,
            R"({"count":0,"app_version":"0.5.4","app_published":"2026-11-27","total_facts":0,"modules":[]})");
}

TEST_F(RouteRequestTest, EveryRouteRefusesAForeignHostOrOrigin) {
  for (const char* target : {"/", "/api/modules", "/v1/models", "/api/settings"}) {
    Request request;
    request.target = target;
    request.headers = {{"Host", "evil.example:8080"}};
    EXPECT_EQ(send(request).status, 403u) << target;
    // The host is right this time, so the foreign origin alone must bring the refusal.
    request.headers = {{"Host", "127.0.0.1:8080"}, {"Origin", "http://evil.example"}};
    EXPECT_EQ(send(request).status, 403u) << target;
  }
  Request chat = page_post("/v1/chat/completions", R"({"messages":[{"role":"user","content":"x"}]})");
  // Replacing the list also drops the content type, so the message checked below is what shows
  // that the address was the reason.
  chat.headers = {{"Host", "127.0.0.1:27495"}, {"Origin", "https://evil.example"}};
  const HttpResponse refused = send(chat, true);
  EXPECT_EQ(refused.status, 403u);
  // The chat route puts its message inside an error object, whereas the page's routes give the
  // error as a plain string.
  EXPECT_EQ(json_of(refused)["error"]["message"], "requests must be addressed to this computer");
  EXPECT_EQ(body_reads_, 0);
}

// Each of the three requests breaks just one condition: the content type, the sender's address or
// Sec-Fetch-Site. All must be refused alike, which shows that no single condition can be dropped
// from the gate.
TEST_F(RouteRequestTest, SamePageRefusalsNameTheRoute) {
  struct Case {
    const char* target;
    const char* message;
  };
  const Case cases[] = {
      {"/api/save", "answers can only be saved from this page"},
      {"/api/settings", "settings can only be changed from this page"},
      {"/api/terms/accept", "the terms can only be agreed to from this page"},
      {"/api/program/restart", "the program can only be restarted from this page"},
      {"/api/modules/download", "modules can only be downloaded from this page"},
      {"/api/program/download", "the program can only be downloaded from this page"},
  };
  for (const Case& c : cases) {
    Request plain = page_post(c.target);
    plain.headers[1].value = "text/plain";
    Request remote = page_post(c.target);
    remote.peer = "192.168.1.7";
    Request cross_site = page_post(c.target);
    cross_site.headers[3].value = "cross-site";
    for (const Request* request : {&plain, &remote, &cross_site}) {
      const HttpResponse response = send(*request);
      EXPECT_EQ(response.status, 403u) << c.target;
      EXPECT_EQ(json_of(response)["error"], c.message) << c.target;
    }
  }
  // Settings and agreed terms are saved to config.md, so its absence shows that the refused
  // requests changed nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(config_file_));
}

// This gate is looser than the same-page one: plain text and a missing Origin pass, but the Host
// must name this computer and the request must come from it.
TEST_F(RouteRequestTest, UpdateCheckNeedsOnlyTheHostFromThisComputer) {
  Request request = page_post("/api/updates/check");
  request.headers = {{"Host", "localhost:8080"}, {"Content-Type", "text/plain"}};
  EXPECT_EQ(send(request).status, 200u);
  request.headers = {{"Host", "myhost:8080"}};
  const HttpResponse refused = send(request);
  EXPECT_EQ(refused.status, 403u);
  // The host is put right again, so the sender's address is the one thing left to refuse.
  request.headers = {{"Host", "localhost:8080"}};
  request.peer = "10.0.0.5";
  EXPECT_EQ(json_of(send(request))["error"], "a check can only be started from this page");
}

TEST_F(RouteRequestTest, TermsGateComesFirst) {
  state_->terms_accepted = false;
  Request save = page_post("/api/save", R"({"q":"tea"})");
  save.headers[1].value = "text/plain";  // would fail the same-page gate too
  const HttpResponse refused = send(save);
  EXPECT_EQ(refused.status, 403u);
  // Other gates answer 403 too, so the type is what tells that the terms gate refused.
  EXPECT_EQ(json_of(refused)["error"]["type"], "terms_not_accepted");

  Request query;
  query.target = "/api/query?q=tea";
  EXPECT_EQ(json_of(send(query))["error"]["type"], "terms_not_accepted");
  EXPECT_EQ(json_of(send(page_post("/v1/chat/completions")))["error"]["type"], "terms_not_accepted");
  // The counter starts again with each send(), so this speaks for the chat request just above.
  EXPECT_EQ(body_reads_, 0);
}

TEST_F(RouteRequestTest, ChatBodyLimits) {
  Request declared = page_post("/v1/chat/completions");
  // 4 MB is 4 x 1,048,576 = 4,194,304 bytes, so this declares one byte too many and is refused on
  // the declaration alone.
  declared.content_length = 4'194'305;
  const HttpResponse too_large = send(declared, true);
  EXPECT_EQ(too_large.status, 413u);
  // The raw string needs the x delimiter because the message has a closing bracket right before a
  // quote, which would end a plain one.
  EXPECT_EQ(too_large.body, R"x({"error":{"message":"the request is too large (4 MB at most)"}})x");
  EXPECT_EQ(body_reads_, 0);

  // The same size without a declared length: the excess shows only once the body has been read.
  Request oversized = page_post("/v1/chat/completions", std::string(4'194'305, ' '));
  EXPECT_EQ(send(oversized).status, 413u);

  // 4,194,303 spaces and one digit make exactly 4,194,304 bytes, the largest body accepted.
  // Leading spaces are valid JSON, so a refusal for lack of a user message means that the digit at
  // the very end was read.
  Request whole = page_post("/v1/chat/completions", std::string(4'194'303, ' ') + "1");
  const HttpResponse read_whole = send(whole);
  EXPECT_EQ(read_whole.status, 400u);  // read in full, then refused as having no user message
  EXPECT_EQ(json_of(read_whole)["error"]["message"], "no user message found");

  Request failing = page_post("/v1/chat/completions");
  // Makes the reader return an error instead of bytes. Unlike the other chat refusals, this one
  // gives the error as a plain string.
  failing.body_fails = true;
  const HttpResponse unreadable = send(failing);
  EXPECT_EQ(unreadable.status, 400u);
  EXPECT_EQ(unreadable.body, R"({"error":"cannot read body"})");

  const HttpResponse bad_json = send(page_post("/v1/chat/completions", "{"));
  EXPECT_EQ(bad_json.status, 400u);
  // Just the prefix is compared, as the rest is the parser's own wording.
  EXPECT_TRUE(json_of(bad_json)["error"]["message"].get<std::string>().starts_with("bad json: "));
}

TEST_F(RouteRequestTest, EveryResponseForbidsFramingAndSniffing) {
  Request page;
  Request query;
  query.target = "/api/query?q=tea";
  Request missing;
  missing.target = "/nowhere";
  Request foreign;
  foreign.headers = {{"Host", "evil.example"}};
  // A page, an answer, a 404 and a refused host: the headers must not depend on which route
  // answered or whether any did.
  for (const Request* request : {&page, &query, &missing, &foreign}) {
    const HttpResponse response = send(*request);
    SCOPED_TRACE(request->target);
    EXPECT_EQ(find_header(response.headers, "X-Frame-Options"), "DENY");
    EXPECT_EQ(find_header(response.headers, "Content-Security-Policy"), "frame-ancestors 'none'");
    EXPECT_EQ(find_header(response.headers, "X-Content-Type-Options"), "nosniff");
  }
  const std::string question = R"({"messages":[{"role":"user","content":"tea"}]})";
  // The same must hold on the API port, for a chat that succeeds.
  const HttpResponse chat = send(page_post("/v1/chat/completions", question), true);
  EXPECT_EQ(chat.status, 200u);
  EXPECT_EQ(find_header(chat.headers, "X-Frame-Options"), "DENY");
}

// The body is read by the network side before a worker sees the request, and only for a
// route that reads one and whose gates the request passes.
TEST_F(RouteRequestTest, BodyLimitFollowsTheRouteAndItsGates) {
  struct Case {
    const char* what;
    Request request;
    bool api_port;
    // Empty means that no body is to be read for this request.
    std::optional<std::size_t> limit;
  };
  Request plain_settings = page_post("/api/settings");
  plain_settings.headers[1].value = "text/plain";
  Request remote_save = page_post("/api/save");
  remote_save.peer = "192.168.1.7";
  Request foreign_chat = page_post("/v1/chat/completions");
  foreign_chat.headers[0].value = "evil.example";
  Request huge_chat = page_post("/v1/chat/completions");
  huge_chat.content_length = 4'194'305;
  Request get_settings;
  get_settings.target = "/api/settings";
  Request save_too_large = page_post("/api/save");
  save_too_large.content_length = 16'385;
  // Each limit is one byte more than the route accepts: 16,384 + 1 for a save, 65,536 + 1 for
  // settings, 4,096 + 1 for a module download. A body that fills it is thereby known to be too
  // large without reading the rest. An oversized declaration, a failed gate or a route that takes
  // no body gives no limit at all.
  const Case cases[] = {
      {"chat", page_post("/v1/chat/completions"), true, 4'194'305},
      {"chat on the web port", page_post("/v1/chat/completions"), false, 4'194'305},
      {"chat, declared too large", huge_chat, true, std::nullopt},
      {"chat, foreign host", foreign_chat, true, std::nullopt},
      {"save", page_post("/api/save"), false, 16'385},
      {"save, declared too large", save_too_large, false, std::nullopt},
      {"save from another computer", remote_save, false, std::nullopt},
      {"settings", page_post("/api/settings"), false, 65'537},
      {"settings, not JSON", plain_settings, false, std::nullopt},
      {"settings on the API port", page_post("/api/settings"), true, std::nullopt},
      {"module download", page_post("/api/modules/download"), false, 4'097},
      {"terms, no body read", page_post("/api/terms/accept"), false, std::nullopt},
      {"a GET", get_settings, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(route_body_limit(*state_, head_of(c.request), c.api_port), c.limit) << c.what;
  // Both requests below had a limit in the cases above, so the terms flag alone takes it away.
  state_->terms_accepted = false;
  EXPECT_EQ(route_body_limit(*state_, head_of(page_post("/v1/chat/completions")), true), std::nullopt);
  EXPECT_EQ(route_body_limit(*state_, head_of(page_post("/api/save")), false), std::nullopt);
}

// A body within its byte limit but past the JSON limits is refused as too large, saying which
// limit it passed, rather than read as a body that names nothing.
TEST_F(RouteRequestTest, BodiesOverTheJsonLimitsSayWhichLimit) {
  // 65 arrays pass the limit of 64 levels by themselves, whatever the object around them adds.
  const std::string deep = std::string(65, '[') + std::string(65, ']');
  std::string many_keys = "{";
  // Counting from 0 to 256 gives 257 members, one over the limit. The object takes just under
  // 2,000 bytes, below even the 4,096 of a module download, so the byte limit cannot be what
  // refuses it.
  for (int i = 0; i <= 256; ++i) many_keys += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  many_keys += "}";
  const std::pair<const std::string&, const char*> bodies[] = {
      {deep, R"({"error":"the request is too large: the document nests deeper than 64 levels"})"},
      {many_keys, R"({"error":"the request is too large: an object has more than 256 members"})"},
  };
  for (const char* path : {"/api/save", "/api/settings", "/api/modules/download"}) {
    for (const auto& [value, refusal] : bodies) {
      const HttpResponse response = send(page_post(path, R"({"slug":)" + value + "}"));
      EXPECT_EQ(response.status, 413u) << path;
      EXPECT_EQ(response.body, refusal) << path;
    }
  }
  // Four million bytes are still within the chat limit of 4,194,304, so the parser gets them and
  // must stop at the nesting limit rather than follow every bracket. Chat reports this as bad JSON
  // with 400, not as 413 like the page's routes.
  const HttpResponse chat = send(page_post("/v1/chat/completions", std::string(4'000'000, '[')), true);
  EXPECT_EQ(chat.status, 400u);
  EXPECT_EQ(chat.body, R"({"error":{"message":"bad json: the document nests deeper than 64 levels"}})");
}

// A page body over its route's limit is refused whole, whether its length was declared or
// only found on reading, rather than cut and read as something else.
TEST_F(RouteRequestTest, PageBodiesOverTheirLimitAre413) {
  // The largest body each route accepts, in bytes; the refusal names it in KB, so 16,384 / 1024
  // gives "16 KB at most".
  const std::pair<const char*, std::size_t> routes[] = {
      {"/api/save", 16'384}, {"/api/settings", 65'536}, {"/api/modules/download", 4'096}};
  for (const auto& [path, limit] : routes) {
    SCOPED_TRACE(path);
    const std::string expected =
        "{\"error\":\"the request is too large (" + std::to_string(limit / 1024) + " KB at most)\"}";
    Request declared = page_post(path);
    // The body itself is a mere "{}", so the declared length alone has to bring the refusal,
    // before anything is read.
    declared.content_length = limit + 1;
    const HttpResponse unread = send(declared);
    EXPECT_EQ(unread.status, 413u);
    EXPECT_EQ(unread.body, expected);
    EXPECT_EQ(body_reads_, 0);

    // Spaces after a JSON document are valid, so this body cut at the limit would still parse as a
    // complete request. Only a check of the length can refuse it.
    const std::string padded = R"({"q":"What is ginger?","slug":"x"})";
    const HttpResponse read = send(page_post(path, padded + std::string(limit + 1 - padded.size(), ' ')));
    EXPECT_EQ(read.status, 413u);
    EXPECT_EQ(read.body, expected);
    // At exactly the limit the route may still refuse the content for other reasons, so the test
    // rules out nothing but 413.
    const HttpResponse at_limit = send(page_post(path, padded + std::string(limit - padded.size(), ' ')));
    EXPECT_NE(at_limit.status, 413u);
  }
}

TEST_F(RouteRequestTest, QueryNeedsAQuestion) {
  for (const char* target : {"/api/query", "/api/query?q=", "/api/query?q=+%20+", "/api/query?x=1", "/api/query?qq=iron"}) {
    Request request;
    request.target = target;
    const HttpResponse response = send(request);
    EXPECT_EQ(response.status, 400u) << target;
    EXPECT_EQ(response.body, R"({"error":"missing ?q="})") << target;
  }
  Request request;
  request.target = "/api/query?q=tea";
  // The knowledge base is empty, so this shows that a question nothing matches still gets a 200
  // and a document.
  const HttpResponse answer = send(request);
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(json_of(answer)["query"], "tea");
}

// A log line keeps 200 characters of the path and 16 of the method, whatever bytes the request
// carried, and shows every character that would hide or act on the console as an escape: no
// control, format character (zero-width, invisible, bidirectional, tag), separator or byte that
// is not UTF-8 reaches the console, and two different paths never log the same.
TEST(RequestLogLine, IsShortAndShowsWhatWouldHide) {
  // 60,000 bytes with the slash. The line keeps the slash and 199 letters, 200 characters in all,
  // and an ellipsis marks the cut.
  const std::string long_path = "/" + std::string(59'999, 'a');
  const struct {
    const char* label;
    std::string method;
    std::string target;
    std::string expected;
  } cases[] = {
      {"plain", "GET", "/api/query?q=secret+question", "  [200] GET /api/query  7 ms\n"},
      {"60,000-byte path", "GET", long_path, "  [200] GET /" + std::string(199, 'a') + "\u2026  7 ms\n"},
      {"C0 and C1 controls", "GET", "/a\u009b2J\u009dtitle\u009cb\x1b[31m",
       "  [200] GET /a\\u009B2J\\u009Dtitle\\u009Cb\\u001B[31m  7 ms\n"},
      {"bytes that are not UTF-8", "GET", "/\x9b\x9d\xff\xe2\x80", "  [200] GET /\\x9B\\x9D\\xFF\\xE2\\x80  7 ms\n"},
      {"a replacement character that was sent", "GET", "/\uFFFD", "  [200] GET /\uFFFD  7 ms\n"},
      {"bidirectional override and separators", "GET", "/\u202Egpj.exe\u2028[200] GET /x\u2029",
       "  [200] GET /\\u202Egpj.exe\\u2028[200] GET /x\\u2029  7 ms\n"},
      {"zero-width and invisible characters", "GET", "/adm\u200Bi\u200Dn\u2060\uFEFF\u00AD\u206A\uFFF9",
       "  [200] GET /adm\\u200Bi\\u200Dn\\u2060\\uFEFF\\u00AD\\u206A\\uFFF9  7 ms\n"},
      {"tag characters", "GET", "/a\U000E0001\U000E0041\U000E007F", "  [200] GET /a\\uE0001\\uE0041\\uE007F  7 ms\n"},
      {"a backslash, which escapes begin with", "GET", "/adm\\u200Bin", "  [200] GET /adm\\\\u200Bin  7 ms\n"},
      {"letters beyond ASCII", "GET", "/caf\u00E9/\u4E2D", "  [200] GET /caf\u00E9/\u4E2D  7 ms\n"},
      {"long method", std::string(1000, 'M') + "\x85", "/", "  [200] " + std::string(16, 'M') + "\u2026 /  7 ms\n"},
  };
  for (const auto& c : cases) {
    // The line leaves out the query string, so a question never reaches the log, and 7.2 ms is
    // printed as 7.
    const std::string line = request_log_line(c.method, c.target, 7.2, 200);
    EXPECT_EQ(line, c.expected) << c.label;
    EXPECT_LT(line.size(), 1500u) << c.label;
  }
  // On a screen the two paths would look alike, as U+200B has no width.
  EXPECT_NE(request_log_line("GET", "/adm\u200Bin", 7.2, 200), request_log_line("GET", "/admin", 7.2, 200));
}

// The lines that requests print (an answer's log line, a failed save's warning) go through the
// process's console writer, never straight to the console where a request thread could wait.
TEST_F(RouteRequestTest, RequestLinesGoThroughTheConsoleWriter) {
  // The writer may call its sink from another thread, so the sink and the copy made by taken()
  // both hold this lock.
  std::mutex lock;
  std::vector<std::string> lines;
  const auto taken = [&] {
    std::lock_guard guard(lock);
    return lines;
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  {
    // Stands in for the console and marks each text with its stream. The writer lives just for
    // this block, so all requests whose lines are to be caught have to be sent inside it.
    const ProcessConsoleWriter writer([&](ConsoleStream stream, std::string_view text) {
      std::lock_guard guard(lock);
      lines.push_back((stream == ConsoleStream::error ? "err: " : "out: ") + std::string(text));
      return true;
    });
    Request query;
    query.target = "/api/query?q=tea";
    EXPECT_EQ(send(query).status, 200u);
    // The file cannot be written where a folder has its name, so both saves below fail and print
    // their warnings, yet the requests still succeed.
    std::filesystem::create_directory(config_file_);  // a folder where config.md should be
    EXPECT_EQ(send(page_post("/api/settings", R"({"endpoint_json":false})")).status, 200u);
    EXPECT_EQ(send(page_post("/api/terms/accept")).status, 200u);
    // Waits for the queued lines to reach the sink before the writer is destroyed; without it the
    // count below could depend on timing.
    EXPECT_TRUE(drain_console_text(kGenerousDeadline));
  }
  // Anything printed directly, past the writer, would show up in these captures.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> printed = taken();
  // One log line for the query and one warning for each failed save, in the order sent; the two
  // posts print no log line of their own. The assertion also guards the indexing below.
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_TRUE(printed[0].starts_with("out:   [200] GET /api/query  ")) << printed[0];
  EXPECT_TRUE(printed[1].starts_with("err: warning: settings not saved: ")) << printed[1];
  EXPECT_TRUE(printed[2].starts_with("err: warning: the agreement could not be saved: ")) << printed[2];
}

}  // namespace
}  // namespace tolvaran::testing
