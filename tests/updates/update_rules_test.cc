/*
 * Pins down how addresses, versions and manifest fields are accepted, using fixed inputs and no
 * publisher. An address is first trimmed and checked by character; a download address is also
 * judged by its parsed host. Versions are reduced to lists of numbers for comparison, while two
 * stricter checks decide which spellings a catalogue or module may use. The manifest readers
 * answer unusable fields with an empty string or 0 instead of an error.
 */
#include "src/updates/update_rules.h"

#include <gtest/gtest.h>

#include "src/updates/https_client.h"

namespace tolvaran::testing {
namespace {

using Json = nlohmann::ordered_json;

TEST(UpdateAddress, TrimmedAndCheckedByCharacter) {
  // The scheme matches in either case, and the text is returned as written apart from the trimmed
  // spaces.
  EXPECT_EQ(is_valid_update_address("  HTTPS://a/x  "), "HTTPS://a/x");
  EXPECT_EQ(is_valid_update_address("https://a/\xC3\xA4"), "https://a/\xC3\xA4");
  // The prefix has 10 characters, so this address has exactly 600, the longest accepted. The outer
  // spaces are not counted.
  const std::string longest = "https://a/" + std::string(590, 'x');
  EXPECT_TRUE(is_valid_update_address(" " + longest + " "));
  EXPECT_FALSE(is_valid_update_address(longest + "x"));
  // The last entry holds U+0085, a control character of two bytes, so characters must be decoded
  // before they are judged.
  for (const char* refused : {"ftp://a", "https:/a", "//a", "", "https://a b", "https://a\"", "https://a<", "https://a>",
                              "https://a\tb", "https://a\xC2\x85/b"})
    EXPECT_FALSE(is_valid_update_address(refused)) << refused;
}

TEST(UpdateAddress, PlainHttpOnlyToLoopbackAsParsed) {
  for (const char* allowed : {"https://host/x.qem", "http://127.0.0.1:8080/x", "http://LocalHost/x?y=1", "http://localhost",
                              "http://[::1]:9000/x", "http://[::1]/x"})
    EXPECT_TRUE(is_allowed_download_url(allowed)) << allowed;
  // The first entry shows that plain http is not opened to the whole 127 range.
  for (const char* refused : {"http://127.0.0.2/x", "http://localhost.test/x", "http://example.org/x",
                              // user-info cannot hide the real host
                              "http://localhost@evil.test/x", "https://user:pw@host/x", "http://127.0.0.1:80@evil.test/",
                              // a repeated scheme is a host named "http", not the loopback behind it
                              "http://http://127.0.0.1/x", "ftp://127.0.0.1/x"})
    EXPECT_FALSE(is_allowed_download_url(refused)) << refused;
}

TEST(Versions, ParseAndCompare) {
  // Each part gives its leading digits, or 0 if it has none. The twenty-digit number does not fit
  // 64 bits and also becomes 0.
  const struct {
    const char* text;
    std::vector<std::uint64_t> numbers;
  } parsed[] = {{"v1.2.3", {1, 2, 3}}, {" 2.0 ", {2, 0}},  {"1.x.3", {1, 0, 3}}, {"99999999999999999999", {0}},
                {"", {0}},             {"vv1", {1}},       {"1..2", {1, 0, 2}},  {"1.2.3-beta", {1, 2, 3}},
                {"3rc1", {3}},         {"1.2.3+b 7", {1, 2, 3}}};
  for (const auto& c : parsed) EXPECT_EQ(parse_version(c.text), c.numbers) << c.text;

  EXPECT_TRUE(is_newer_version("1.0.1", "1.0"));
  // Missing parts count as 0, so 1.0 equals 1.0.0. Parts compare as numbers, which puts 10 above
  // 9.
  EXPECT_FALSE(is_newer_version("1.0", "1.0.0"));
  EXPECT_FALSE(is_newer_version("1.0", "1.0"));
  EXPECT_TRUE(is_newer_version("0.5.10", "0.5.9"));
  EXPECT_FALSE(is_newer_version("1.0-beta", "1.0"));
  EXPECT_TRUE(is_newer_version("v1.10", "1.9"));
}

TEST(Versions, CatalogueAndModuleForms) {
  // One to three parts of at most five digits pass, leading zeros included.
  for (const char* text : {"2", "1.4", "01.10.3", "99999.0.1"}) EXPECT_TRUE(is_catalogue_version(text)) << text;
  for (const char* text : {"1.2.3.4", "1..2", "", "1.a", "123456"}) EXPECT_FALSE(is_catalogue_version(text)) << text;
  EXPECT_TRUE(is_module_version_text("1.10.3"));
  EXPECT_TRUE(is_module_version_text("0.0.1"));
  // A module version needs exactly three parts, no leading zeros and at least one part above 0.
  for (const char* text : {"1.2", "01.10.3", "0.0.0", "1.2.3.4"}) EXPECT_FALSE(is_module_version_text(text)) << text;
}

TEST(ManifestStrings, PrimaryThenFallbackTrimmedAndCut) {
  const Json spaces = {{"k", "   "}};
  const Json number = {{"k", 5}};
  EXPECT_EQ(get_json_string(&spaces, Json{{"k", " x "}}, "k", 40), "x");
  EXPECT_EQ(get_json_string(&number, Json{{"k", "y"}}, "k", 40), "y");
  EXPECT_EQ(get_json_string(nullptr, Json::object(), "k", 40), "");
  EXPECT_EQ(get_json_string(nullptr, Json{{"k", std::string(50, 'a')}}, "k", 40), std::string(40, 'a'));
  // The limit counts characters, not bytes: two of the three letters remain, which is four bytes.
  EXPECT_EQ(get_json_string(nullptr, Json{{"k", "\xC3\xA4\xC3\xB6\xC3\xBC"}}, "k", 2), "\xC3\xA4\xC3\xB6");
  EXPECT_EQ(get_json_count(Json{{"n", "123"}}, "n"), 0u);
  EXPECT_EQ(get_json_count(Json{{"n", -1}}, "n"), 0u);
  EXPECT_EQ(get_json_count(Json{{"n", 1.5}}, "n"), 0u);
  EXPECT_EQ(get_json_count(Json{{"n", 7}}, "n"), 7u);
}

}  // namespace
}  // namespace tolvaran::testing
