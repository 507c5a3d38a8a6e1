/*
 * Checks how the settings file and the command line combine into the values a run uses. The text
 * is read, apply_command_line lays the options over it while keeping the file's own values and the
 * source of each setting, and build_serve_config turns the result into what the server gets. The
 * last test goes the other way: drop_unchanged_overrides decides which values from the settings
 * page belong in the file, so that an option given for one run doesn't become permanent.
 */
#include "src/shell/effective_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvaran {
namespace {

// Adds the program name that the scan expects first and keeps only the options; the action is
// ignored.
CommandLine command_line_of(std::vector<std::string> args) {
  args.insert(args.begin(), "tolvaran");
  return scan_command_line(args).options;
}

TEST(ApplyCommandLine, CommandLineOverridesTheFile) {
  const ConfigRead read = read_config_text("web_port: 9000\napi_port: 9001\nopen_browser: no\nupdate_url: https://a.test/v.json\n");
  // --no-update-check has no single setting of its own: it turns off all three check switches, and
  // each then counts as set by the command line.
  const CommandLine cl = command_line_of({"--web-port", "9100", "--open", "--no-update-check"});
  const EffectiveSettings e = apply_command_line(read, cl);
  EXPECT_EQ(e.settings.web_port, 9100);
  EXPECT_EQ(e.settings.api_port, 9001);
  EXPECT_TRUE(e.settings.open_browser);
  EXPECT_FALSE(e.settings.check_app_updates || e.settings.check_new_modules || e.settings.check_module_updates);
  // The file's own values must stay free of overrides, since they are needed later to tell a
  // one-run option from a saved setting.
  EXPECT_EQ(e.file.web_port, 9000);
  EXPECT_FALSE(e.file.open_browser);
  EXPECT_TRUE(e.file.check_app_updates);
  EXPECT_EQ(e.sources.of("web_port"), SettingSource::command_line);
  EXPECT_EQ(e.sources.of("api_port"), SettingSource::config_file);
  EXPECT_EQ(e.sources.of("check_new_modules"), SettingSource::command_line);
  EXPECT_EQ(e.sources.of("endpoint_note"), SettingSource::built_in);
}

TEST(BuildServeConfig, EffectiveValues) {
  // Terms version 1 is not enough, as acceptance needs 2. The show_products line has no effect:
  // the value stays true.
  const ConfigRead read = read_config_text("api_enabled: no\nterms_accepted: 1\nshow_products: no\n");
  const CommandLine cl = command_line_of({"--api-port", "30000", "--after-update"});
  const ServeConfig c = build_serve_config(apply_command_line(read, cl), cl, "/opt/t", "/data/modules");
  EXPECT_EQ(c.host, "127.0.0.1");
  EXPECT_EQ(c.web_port, 8080);
  EXPECT_EQ(c.api_port, 30000);
  // The path of config.md is built from the program folder, while the modules folder is used as
  // given.
  EXPECT_EQ(c.config_file, std::filesystem::path("/opt/t/config.md"));
  EXPECT_EQ(c.modules_dir, std::filesystem::path("/data/modules"));
  EXPECT_FALSE(c.api_enabled);
  EXPECT_TRUE(c.show_products);
  EXPECT_FALSE(c.terms_accepted);
  EXPECT_TRUE(c.after_update);
  EXPECT_TRUE(c.open_browser);
  EXPECT_EQ(c.update_url, kUpdateEndpoint);
  EXPECT_EQ(c.modules_url, kUpdateEndpoint);
}

// An empty update_url in the file means the built-in address, but an empty one on the command line
// is kept as empty. --accept-terms accepts the terms even if the file holds only version 1.
TEST(BuildServeConfig, TermsAndAddresses) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    bool terms;
    std::string update_url;
    std::string modules_url;
  };
  const std::string endpoint(kUpdateEndpoint);
  const Case cases[] = {
      {"terms_accepted: 2\n", {}, true, endpoint, endpoint},
      {"terms_accepted: 1\n", {"--accept-terms"}, true, endpoint, endpoint},
      {"update_url:\nmodules_url: https://m.test/\n", {}, false, endpoint, "https://m.test/"},
      {"update_url: https://u.test/\n", {"--update-url", ""}, false, "", endpoint},
      {"", {"--modules-url", "https://c.test/"}, false, endpoint, "https://c.test/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommandLine cl = command_line_of(c.args);
    const ServeConfig config = build_serve_config(apply_command_line(read_config_text(c.text), cl), cl, "/c", "/m");
    EXPECT_EQ(config.terms_accepted, c.terms);
    EXPECT_EQ(config.update_url, c.update_url);
    EXPECT_EQ(config.modules_url, c.modules_url);
  }
}

TEST(BuildServeConfig, PortsFromThePortOption) {
  // Only when --port gave both ports does the refusal of equal ports name it.
  const struct {
    std::vector<std::string> args;
    // True if --port was given and both final ports still equal its value: a later --api-port 9000
    // changes nothing, a later --web-port 9001 does. A bad second --port clears the first.
    bool from_port_option;
  } cases[] = {
      {{"--port", "9000"}, true},
      {{"--web-port", "9001", "--port", "9000"}, true},
      {{"--port", "9000", "--web-port", "9001"}, false},
      {{"--port", "9000", "--api-port", "9000"}, true},
      {{"--web-port", "9000", "--api-port", "9000"}, false},
      {{"--port", "9000", "--port", "x"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine cl = command_line_of(c.args);
    // The file sets the combined port in every case, which shows that only the command line option
    // counts here, not the file's line.
    EXPECT_EQ(build_serve_config(apply_command_line(read_config_text("port: 9000\n"), cl), cl, "/c", "/m")
                  .ports_from_port_option,
              c.from_port_option);
  }
}

TEST(DropUnchangedOverrides, OneRunOverridesStayOutOfTheFile) {
  const ConfigRead read = read_config_text("api_port: 9001\n");
  // For this run the port is 9500 instead of the file's 9001, and all three update checks are off.
  const CommandLine cl = command_line_of({"--api-port", "9500", "--no-update-check"});
  const EffectiveSettings e = apply_command_line(read, cl);
  // The settings page sends every field; the user changed only check_app_updates.
  const std::vector<ConfigPair> page = {
      {"check_app_updates", "true"}, {"check_new_modules", "false"}, {"check_module_updates", "false"},
      {"api_enabled", "true"},       {"endpoint_note", "true"},      {"endpoint_json", "true"},
      {"api_port", "9500"},
  };
  const std::vector<ConfigPair> kept = drop_unchanged_overrides(e, page);
  std::vector<std::string> keys;
  for (const ConfigPair& p : kept) keys.push_back(p.key);
  // Values that still equal their override are dropped: api_port 9500 and the two checks sent as
  // false. check_app_updates was changed to true, so it stays. Settings without an override are
  // kept even if unchanged, and the order of the page is preserved.
  EXPECT_EQ(keys, (std::vector<std::string>{"check_app_updates", "api_enabled", "endpoint_note", "endpoint_json"}));

  // A changed override is saved.
  const std::vector<ConfigPair> changed = {{"api_port", "9600"}};
  EXPECT_EQ(drop_unchanged_overrides(e, changed).size(), 1u);
  // Without command-line overrides everything is saved.
  const EffectiveSettings plain = apply_command_line(read, command_line_of({}));
  EXPECT_EQ(drop_unchanged_overrides(plain, page).size(), page.size());
}

}  // namespace
}  // namespace tolvaran
