// POST "/api/save" after its gates: reading "q" and "when", the refusals and the response.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "src/serve/saved_answers.h"
#include "tests/serve/saved/saved_fixture.h"

namespace tolvaran::testing {
namespace {

// system_clock counts in UTC, so flooring to days gives the UTC date whatever the local time zone.
// Padding keeps the form fixed, as in 2026-03-07.
std::string today_utc() {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

// Calls handle_save_request directly, so the gates in front of the route play no part. Answers
// land in a "Saved Answers" folder beside the config path that is passed in.
class SaveRequestTest : public SavedAnswerTest {
 protected:
  HttpResponse post(const std::optional<Json>& body) {
    // An empty optional becomes a null pointer, which is how the handler is told that there is no
    // body.
    return handle_save_request(kb_, body ? &*body : nullptr, folder_ / "tolvaran.cfg");
  }

  // The third line of the file that a successful save of `body` wrote.
  std::string saved_line(const Json& body) {
    // Each call writes another file, even for the same question, so the path is taken from the
    // response instead of being worked out here.
    const HttpResponse response = post(body);
    EXPECT_EQ(response.status, 200u) << response.body;
    const Json parsed = Json::parse(response.body, nullptr, false);
    // ASSERT macros need a void function, so a failure is recorded above and an empty string
    // returned, which then fails the caller's comparison. The parse does not throw either; bad
    // JSON just gives a value that is not an object.
    if (response.status != 200 || !parsed.is_object()) return {};
    const std::vector<std::string> lines = read_lines(parsed["path"].get<std::string>());
    return lines.size() > 2 ? lines[2] : std::string();
  }
};

TEST_F(SaveRequestTest, AnswersWithTheFileFolderAndPath) {
  // The unknown field "x" must be ignored.
  const Json body = {{"q", "  What are the benefits of turmeric?\n"}, {"when", "2026-12-12 18:30 (UTC+01:00)"}, {"x", 1}};
  const HttpResponse first = post(body);
  EXPECT_EQ(first.status, 200u);
  const Json expected_first = {{"saved", true},
                               {"file", "benefits-turmeric.txt"},
                               {"folder", saved_.string()},
                               {"path", (saved_ / "benefits-turmeric.txt").string()}};
  EXPECT_EQ(first.body, expected_first.dump());
  ASSERT_EQ(first.headers.size(), 1u);
  EXPECT_EQ(first.headers[0].value, "application/json");
  // The question is saved trimmed.
  EXPECT_EQ(read_lines(saved_ / "benefits-turmeric.txt")[0], "What are the benefits of turmeric?");

  // Saving the same question again takes the next free name, so the first file is not overwritten.
  const Json second = Json::parse(post(body).body);
  EXPECT_EQ(second["file"], "benefits-turmeric-2.txt");
  EXPECT_EQ(second["folder"], saved_.string());
}

TEST_F(SaveRequestTest, RefusesMissingAndOverlongQuestions) {
  const std::string no_question = R"({"error":"There is no question to save."})";
  const std::string too_long = R"({"error":"That question is too long to save."})";
  // Wrong types, a missing "q" and a question of nothing but blanks share one message. The blanks
  // include U+3000, the ideographic space, so trimming has to go beyond ASCII.
  const struct {
    std::optional<Json> body;
    unsigned status;
    std::string response;
  } cases[] = {
      {std::nullopt, 400, no_question},
      {Json::array({"q", "tea"}), 400, no_question},
      {Json{{"when", "now"}}, 400, no_question},
      {Json{{"q", 42}}, 400, no_question},
      {Json{{"q", nullptr}}, 400, no_question},
      {Json{{"q", " \t\u3000 "}}, 400, no_question},
      {Json{{"q", std::string(2001, 'x')}}, 400, too_long},
  };
  for (const auto& c : cases) {
    const HttpResponse response = post(c.body);
    EXPECT_EQ(response.status, c.status) << (c.body ? c.body->dump() : "no body");
    EXPECT_EQ(response.body, c.response) << (c.body ? c.body->dump() : "no body");
  }
  // Refusal comes before any disk work: not even the folder has been created.
  EXPECT_FALSE(std::filesystem::exists(saved_));

  // The limit counts UTF-8 bytes after trimming, not characters.
  EXPECT_EQ(post(Json{{"q", " " + std::string(2000, 'x') + " "}}).status, 200u);
  std::string accents;
  // Each of these letters takes two bytes, so 1,000 of them hit the limit of 2,000 exactly and one
  // more "x" makes 2,001.
  for (int i = 0; i < 1000; ++i) accents += "\u00e9";
  EXPECT_EQ(post(Json{{"q", accents}}).status, 200u);  // 2,000 bytes
  EXPECT_EQ(post(Json{{"q", accents + "x"}}).body, too_long);
}

TEST_F(SaveRequestTest, KeepsOnlyTheTimeCharactersOfWhen) {
  const std::string tail = " from Tolvaran 0.5.4 (published 2026-11-27)";
  EXPECT_EQ(saved_line({{"q", "tea"}, {"when", "2026-12-12 18:30 (UTC+01:00)"}}),
            "Saved 2026-12-12 18:30 (UTC+01:00)" + tail);
  EXPECT_EQ(saved_line({{"q", "tea"}, {"when", "2026-12-12 18:30 [local]"}}), "Saved 2026-12-12 18:30 local" + tail);
  // The dash goes but the spaces on both sides stay, and only the plain t of the last word
  // survives. Dropping \r\n matters most, since a line break would split the third line of the
  // file.
  EXPECT_EQ(saved_line({{"q", "tea"}, {"when", "12.12.2026, 18:30 \u2014 \u00e9t\u00e9;\r\n"}}),
            "Saved 12.12.2026, 18:30  t" + tail);
  // The text is cut to 48 characters after filtering: the brackets do not count, so 40 ones leave
  // room for 8 of the 20 twos.
  EXPECT_EQ(saved_line({{"q", "tea"}, {"when", std::string(40, '1') + "[]" + std::string(20, '2')}}),
            "Saved " + std::string(40, '1') + std::string(8, '2') + tail);

  // A "when" that is missing, not text, or blank once filtered falls back to the current UTC date.
  for (const Json& body : {Json{{"q", "tea"}}, Json{{"q", "tea"}, {"when", ""}}, Json{{"q", "tea"}, {"when", "   "}},
                           Json{{"q", "tea"}, {"when", "[]"}}, Json{{"q", "tea"}, {"when", 1234}}}) {
    // Midnight may pass during the save, so the date is taken on both sides of it and either one
    // is accepted.
    const std::string before = today_utc();
    const std::string line = saved_line(body);
    const std::string after = today_utc();
    EXPECT_TRUE(line == "Saved " + before + " (UTC)" + tail || line == "Saved " + after + " (UTC)" + tail)
        << body.dump() << ": " << line;
  }
}

TEST_F(SaveRequestTest, FolderThatCannotBeCreatedIsA500) {
  // A plain file already holds the folder's name, so creating the folder has to fail.
  std::ofstream(saved_) << "a plain file";
  const HttpResponse response = post(Json{{"q", "turmeric"}});
  EXPECT_EQ(response.status, 500u);
  const Json body = Json::parse(response.body);
  ASSERT_EQ(body.size(), 1u);
  const std::string message = body["error"].get<std::string>();
  // The text between the brackets is the system's own reason and varies by platform, so only the
  // start and end are compared.
  EXPECT_TRUE(message.starts_with("The folder " + saved_.string() + " could not be created (")) << message;
  EXPECT_TRUE(message.ends_with("). Tolvaran may be in a folder it is not allowed to write to.")) << message;
}

TEST_F(SaveRequestTest, PathsThatAreNotUnicodeAreMadeReadable) {
  // The byte 0xff never occurs in valid UTF-8, and the JSON library by default throws when asked
  // to dump such a string.
  const std::filesystem::path odd = folder_ / "odd\xff";
  const Json asked{{"q", "turmeric"}};
  const HttpResponse response = handle_save_request(kb_, &asked, odd / "tolvaran.cfg");
  ASSERT_EQ(response.status, 200u) << response.body;
  const Json body = Json::parse(response.body);
  // The response shows U+FFFD in place of the bad byte, so this path is for reading only. The file
  // itself goes to the real folder, as the last check confirms.
  EXPECT_EQ(body["folder"], (folder_ / "odd\uFFFD" / "Saved Answers").string());
  EXPECT_EQ(body["path"], (folder_ / "odd\uFFFD" / "Saved Answers" / "turmeric.txt").string());
  EXPECT_TRUE(std::filesystem::exists(odd / "Saved Answers" / "turmeric.txt"));
}

}  // namespace
}  // namespace tolvaran::testing
