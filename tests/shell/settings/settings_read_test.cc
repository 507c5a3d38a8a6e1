/*
 * Checks how configuration text turns into settings, and what happens to values and files that
 * cannot be used. The text tests pass a string to read_config_text and look at the settings,
 * warnings, errors and sources that come back; read_config_md adds the step of opening a file, so
 * its tests use real paths. A bad port gives a warning and leaves a usable port, a malformed
 * module key gives an error and leaves the default key, and an unusable file gives one warning and
 * the built-in settings. The port and file tests compare whole messages, so a change of wording
 * has to be made here too.
 */
#include "src/shell/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using ::tolvaran::testing::TempFolderTest;

// Copies the text byte for byte with no terminator, so the tests can write files holding bytes
// such as 0xFC that are not valid UTF-8.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A path with nothing at it is an ordinary first start: the defaults apply and no warning is
// given. A file that exists but cannot be used is treated differently and does give a warning.
TEST(ReadConfig, NoFileGivesTheDefaults) {
  const ConfigRead read = read_config_md("/nonexistent/folder/config.md");
  const Settings& s = read.settings;
  EXPECT_EQ(s.web_port, 8080);
  EXPECT_EQ(s.api_port, 27495);
  EXPECT_EQ(s.host, "127.0.0.1");
  EXPECT_EQ(s.terms_accepted, 0u);
  EXPECT_TRUE(s.open_browser && s.check_app_updates && s.check_new_modules && s.check_module_updates &&
              s.show_products && s.api_enabled && s.endpoint_note && s.endpoint_json);
  EXPECT_TRUE(s.update_url.empty());
  // Compared with the function that supplies the default, so this test keeps no second copy of the
  // key.
  EXPECT_EQ(s.module_key.constant, default_module_key().constant);
  EXPECT_EQ(s.module_key.context, default_module_key().context);
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.sources.of("web_port"), SettingSource::built_in);
}

// One text with the ports and messages it must give. The warnings are complete lines with their
// line feed, and an empty list means that the text is taken, or passed over, in silence.
struct ReadCase {
  const char* name;
  const char* text;
  std::uint16_t web_port;
  std::uint16_t api_port;
  std::vector<std::string> warnings;
};

TEST(ReadConfig, PortsFromTheText) {
  // A refused port keeps the value in force at that point, which need not be the built-in one:
  // after web_port: 9000, the line web_port: 0 warns and leaves 9000. port sets both ports, and a
  // later api_port changes just its own. With web_port: 9100 and then port: x, the combined
  // setting falls back to 9100 and the API port takes that too, moving from 27495 to 9100. A table
  // row counts when one cell holds both name and value with a colon; with a bar between them the
  // row is ignored.
  const ReadCase cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFweb_port: 9000\n", 9000, 27495, {}},
      {"list and bold", "- **web_port**: 9000\n", 9000, 27495, {}},
      {"quote and equals", "> web_port = 9000\r\n", 9000, 27495, {}},
      {"backquotes", "`web_port`: `9000`", 9000, 27495, {}},
      {"words", "Web Port: 9000\n", 9000, 27495, {}},
      {"table row without separator", "| web_port | 9000 |\n", 8080, 27495, {}},
      {"table row with separator", "| web_port: 9001 |\n", 9001, 27495, {}},
      {"trailing note", "web_port: 9000 # note\n", 9000, 27495, {}},
      {"zero", "web_port: 9000\nweb_port: 0\n", 9000, 27495,
       {"warning: web_port = \"0\" is not a valid port (1-65535); using 9000\n"}},
      {"too large", "web_port: 70000\n", 8080, 27495,
       {"warning: web_port = \"70000\" is not a valid port (1-65535); using 8080\n"}},
      {"letters", "web_port: abc\n", 8080, 27495,
       {"warning: web_port = \"abc\" is not a valid port (1-65535); using 8080\n"}},
      {"digits then letters", "api_port: 80abc\n", 8080, 27495,
       {"warning: api_port = \"80abc\" is not a valid port (1-65535); using 27495\n"}},
      {"digits, space, word", "web_port: 8080 abc\n", 8080, 27495,
       {"warning: web_port = \"8080 abc\" is not a valid port (1-65535); using 8080\n"}},
      {"decimal point", "web_port: 9000.5\n", 8080, 27495,
       {"warning: web_port = \"9000.5\" is not a valid port (1-65535); using 8080\n"}},
      {"table bar after a tab", "web_port: 9002\t|\n", 9002, 27495, {}},
      {"both then one", "port: 9000\napi_port: 9001\n", 9000, 9001, {}},
      {"bad combined port takes the web port", "web_port: 9100\nport: x\n", 9100, 9100,
       {"warning: port = \"x\" is not a valid port (1-65535); using 9100\n"}},
      {"quoted escapes", "api_port: \"a\\\tb\n", 8080, 27495,
       {"warning: api_port = \"\\\"a\\\\\\tb\" is not a valid port (1-65535); using 27495\n"}},
      {"long digit run", "web_port: 99999999999999999999999\n", 8080, 27495,
       {"warning: web_port = \"99999999999999999999999\" is not a valid port (1-65535); using 8080\n"}},
      {"long value cut to 80 characters", "web_port: 8080\u00E9\u00E9\u00E9aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
       8080, 27495,
       {"warning: web_port = \"8080\u00E9\u00E9\u00E9aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"... is not a valid "
        "port (1-65535); using 8080\n"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigRead read = read_config_text(c.text);
    EXPECT_EQ(read.settings.web_port, c.web_port);
    EXPECT_EQ(read.settings.api_port, c.api_port);
    EXPECT_EQ(read.warnings, c.warnings);
  }
}

TEST(ReadConfig, SwitchesTextsAndTerms) {
  // check_for_updates: no reaches both check_app_updates and check_module_updates, while
  // check_new_modules ends with the yes from its own line. The empty host line changes nothing,
  // and bind then fills the same setting.
  const ConfigRead read = read_config_text(
      "# Settings\n"
      "open_browser: YES\n"
      "api_enabled: y\n"
      "endpoint_note: enabled\n"
      "endpoint_json: yes |\n"
      "show_products: On\n"
      "check_for_updates: no\n"
      "check_new_modules: yes\n"
      "host:\n"
      "bind: 0.0.0.0\n"
      "update_url:\n"
      "modules_url: https://example.test/list.json\n"
      "terms_accepted: +2\n"
      "terms_accepted_on: 2026-12-12 UTC, Tolvaran 0.5.4\n");
  const Settings& s = read.settings;
  EXPECT_TRUE(s.open_browser);
  // y, enabled and yes | are not words for on, so they switch off settings that are on by default.
  // The bar stays part of a switch's value, although a port drops it.
  EXPECT_FALSE(s.api_enabled);
  EXPECT_FALSE(s.endpoint_note);
  EXPECT_FALSE(s.endpoint_json);
  EXPECT_TRUE(s.show_products);
  EXPECT_FALSE(s.check_app_updates);
  EXPECT_TRUE(s.check_new_modules);
  EXPECT_FALSE(s.check_module_updates);
  EXPECT_EQ(s.host, "0.0.0.0");
  EXPECT_EQ(s.update_url, "");
  EXPECT_EQ(s.modules_url, "https://example.test/list.json");
  EXPECT_EQ(s.terms_accepted, 2u);
  // The text does not name check_module_updates itself; a setting reached through the combined
  // name still reports the file as its source.
  EXPECT_EQ(read.sources.of("check_module_updates"), SettingSource::config_file);
  EXPECT_EQ(read.sources.of("web_port"), SettingSource::built_in);
}

TEST(ReadConfig, EmptyHostKeepsTheDefaultAndBadTermsCountAsZero) {
  // Neither an empty host nor a bare pair of backquotes may replace the default address.
  // 4294967296 is 2 to the power 32, one past the largest 32-bit unsigned number, and counts as 0
  // just like a word or a negative number.
  for (const char* text : {"host:\nterms_accepted: two\n", "host: ``\nterms_accepted: -2\n",
                           "terms_accepted: 4294967296\n"}) {
    SCOPED_TRACE(text);
    const ConfigRead read = read_config_text(text);
    EXPECT_EQ(read.settings.host, "127.0.0.1");
    EXPECT_EQ(read.settings.terms_accepted, 0u);
  }
  EXPECT_EQ(read_config_text("terms_accepted:  1 \n").settings.terms_accepted, 1u);
}

// Letter case does not matter, but nothing is trimmed here: " yes" is off, so a caller has to
// strip spaces first. A word that is not recognised means off rather than an error.
TEST(ParseYesNo, OnlyFourWordsAreOn) {
  for (const char* on : {"1", "on", "yes", "true", "TRUE", "Yes", "oN"}) EXPECT_TRUE(parse_yes_no(on)) << on;
  for (const char* off : {"", "y", "enabled", "yes |", "0", "no", "false", " yes", "2"}) {
    EXPECT_FALSE(parse_yes_no(off)) << off;
  }
}

TEST(ReadConfig, ModuleKeySettings) {
  // 64 digits make 32 bytes. Both halves hold the same 16 bytes, with the letters in lower case
  // first and in upper case after, so both spellings must decode alike.
  const std::string hex = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
  const ConfigRead read = read_config_text("module_key: " + hex + "\nmodule_key_context: other-ctx-001\n");
  EXPECT_TRUE(read.warnings.empty());
  const Key32 expected = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
                          0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                          0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(read.settings.module_key.constant, expected);
  EXPECT_EQ(std::string(read.settings.module_key.context.begin(), read.settings.module_key.context.end()),
            "other-ctx-001");
  EXPECT_EQ(read.sources.of("module_key"), SettingSource::config_file);
}

TEST(ReadConfig, MalformedModuleKeyIsRefusedWithoutShowingIt) {
  const std::string secret_hex = "abcdef0123456789abcdef0123456789abcdef0123456789abcdef012345678";  // 63
  // The first three keys have 63, 64 and 65 characters, and the one of the right length ends in g,
  // which is no hex digit. The contexts have 12, 23 and 13 bytes; the last matches the length of
  // the accepted other-ctx-001 but holds a character outside ASCII. Its literal is split because
  // the c after \xA9 would otherwise be read as part of the escape.
  const std::string cases[] = {
      "module_key: " + secret_hex + "\n",
      "module_key: " + secret_hex + "g\n",
      "module_key: " + secret_hex + "90\n",
      "module_key_context: secret-short\n",
      "module_key_context: secret-context-too-long\n",
      "module_key_context: s\xC3\xA9" "cret-ctx-1\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const ConfigRead read = read_config_text(text);
    EXPECT_TRUE(read.warnings.empty());
    // A bad key is reported among the errors, not the warnings. The assertion stops the test here
    // because the next line reads the first element.
    ASSERT_EQ(read.errors.size(), 1u);
    const std::string& warning = read.errors[0];
    EXPECT_TRUE(warning.starts_with("error: module_key")) << warning;
    // Unlike the port warnings, this message must not quote the refused value, because it may be
    // most of a real key.
    EXPECT_EQ(warning.find("secret"), std::string::npos);
    EXPECT_EQ(warning.find("abcdef"), std::string::npos);
    EXPECT_EQ(read.settings.module_key.constant, default_module_key().constant);
    EXPECT_EQ(read.settings.module_key.context, default_module_key().context);
  }
}

class ReadConfigFile : public TempFolderTest {};

TEST_F(ReadConfigFile, ReadsTheFileAndWarnsAboutOneItCannotUse) {
  // Windows line ends and a last line without a line feed must both be accepted.
  const auto good = write("config.md", bytes_of("web_port: 9000\r\napi_port: 9001"));
  const ConfigRead read = read_config_md(good);
  EXPECT_EQ(read.settings.web_port, 9000);
  EXPECT_EQ(read.settings.api_port, 9001);
  EXPECT_TRUE(read.warnings.empty());

  std::filesystem::create_directory(folder_ / "folder.md");
  // Reading /dev/zero never reaches an end, so the reader has to look at the kind of file behind
  // the link before it reads.
  std::filesystem::create_symlink("/dev/zero", folder_ / "zero.md");
  // One byte over the limit. The file still begins with a valid port line, so a reader that merely
  // stopped at the limit would show up as port 9000.
  std::filesystem::resize_file(write("large.md", bytes_of("web_port: 9000\n")), kMaxConfigFileBytes + 1);
  const struct {
    std::filesystem::path path;
    std::string reason;
  } cases[] = {
      {write("latin1.md", bytes_of("# Einstellungen f\xFCr Tolvaran\nweb_port: 9000\n")),
       "it is not UTF-8 text; save it as UTF-8"},
      {write("one-byte.md", bytes_of("web_port: 9000\n\xFF\n")), "it is not UTF-8 text; save it as UTF-8"},
      {folder_ / "folder.md", "it could not be read (not a regular file (a folder, pipe or device))"},
      {folder_ / "zero.md", "it could not be read (not a regular file (a folder, pipe or device))"},
      {folder_ / "large.md", "it could not be read (larger than 1048576 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const ConfigRead ignored = read_config_md(c.path);
    // Three of these files contain web_port: 9000, so 8080 proves that the whole file is dropped
    // and not just the bad part. In one-byte.md the single wrong byte comes after the good line
    // and still rules it out.
    EXPECT_EQ(ignored.settings.web_port, 8080);
    EXPECT_EQ(ignored.sources.of("web_port"), SettingSource::built_in);
    ASSERT_EQ(ignored.warnings.size(), 1u);
    EXPECT_EQ(ignored.warnings[0], "warning: " + c.path.string() + " is not used: " + c.reason +
                                       ".\n         Using the built-in settings instead (web port 8080, API port "
                                       "27495, host 127.0.0.1) with the command-line options.\n");
  }
}

}  // namespace
}  // namespace tolvaran
