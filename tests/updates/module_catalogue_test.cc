/*
 * Checks how a published module list is compared with the modules already installed. The tests
 * build their lists in memory, pass them to check_module_catalogue together with the installed
 * modules, and read the JSON status that comes back, so no server is involved. A module that is
 * not installed appears under "available", an installed one with something newer under "updates",
 * and a current one under neither. Unusable entries are left out one by one, while a list of the
 * wrong shape turns the whole status to "unavailable".
 */
#include "src/updates/module_catalogue.h"

#include <gtest/gtest.h>

namespace tolvaran::testing {
namespace {

using Json = nlohmann::ordered_json;

// Keeps the order of the list, so comparisons with it also check that order.
std::vector<std::string> slugs(const Json& list) {
  std::vector<std::string> out;
  for (const Json& entry : list) out.push_back(entry["slug"]);
  return out;
}

TEST(ModuleCatalogue, SlugsVersionsAndClaims) {
  Json list = Json::array();
  // Surrounding spaces are trimmed and letters lowered, giving "my_module". The next three slugs,
  // with an inner space, a dot and a non-ASCII letter, are refused.
  list.push_back({{"slug", " My_Module "}});
  list.push_back({{"slug", "has space"}});
  list.push_back({{"slug", "dot.ted"}});
  list.push_back({{"slug", "\xC3\xA4"}});
  // One character over the limit: the slug is shortened to 80 and not refused.
  list.push_back({{"slug", std::string(81, 'k')}});
  list.push_back({{"slug", "abc"}, {"version", "1.2.3.4"}});
  list.push_back({{"slug", "ABC"}, {"version", "1.0.0"}});  // "abc" is claimed by the refused entry
  list.push_back(7);
  list.push_back({{"slug", "later"}, {"version", "1.0.0"}});
  const Json status = check_module_catalogue(Json{{"modules", list}}, {}).json();
  EXPECT_EQ(slugs(status["available"]), (std::vector<std::string>{"my_module", std::string(80, 'k'), "later"}));
  EXPECT_EQ(status["detail"], "0 update(s), 3 more module(s) available.");

  Json many = Json::array();
  // Unusable entries count towards the number examined, so the valid entry after 500 nulls is not
  // reached. The list is also passed bare, without an object around it.
  for (int i = 0; i < 500; ++i) many.push_back(nullptr);
  many.push_back({{"slug", "late"}});
  EXPECT_EQ(check_module_catalogue(many, {}).json()["detail"], "Every published module is installed and current.");
  EXPECT_EQ(check_module_catalogue(Json{{"modules", "x"}}, {}).json().dump(),
            R"({"status":"unavailable","updates":[],"available":[],"detail":"The module list is not in the expected form."})");
}

TEST(ModuleCatalogue, BareEntryRecord) {
  // With only a slug given, the name falls back to it and the address to a general page that is no
  // module file, hence not downloadable.
  const Json status = check_module_catalogue(Json::parse(R"([{"slug":"a"}])"), {}).json();
  EXPECT_EQ(status["available"][0].dump(),
            R"({"slug":"a","name":"a","description":"","version":"","published":"","built_at":"","facts":0,)"
            R"("size_bytes":0,"url":"https://updates.example.org/","downloadable":false,"notes":""})");
}

TEST(ModuleCatalogue, Downloadable) {
  const struct {
    const char* url;
    const char* version;
    bool downloadable;
  } cases[] = {
      {"https://host/files/Mod.QEM?x=1", "1.0.0", true},
      {"https://host/files/mod.qem", "", true},
      {"https://host/files/mod.zip", "1.0.0", false},
      {"http://example.org/mod.qem", "1.0.0", false},
      {"http://127.0.0.1:9/mod.qem", "1.0.0", true},
      // versions that no module file carries would only be refused after the download
      {"https://host/mod.qem", "1.2", false},
      {"https://host/mod.qem", "01.10.3", false},
      {"https://host/mod.qem", "0.0.0", false},
  };
  for (const auto& c : cases) {
    const Json status = check_module_catalogue(
        Json::array({Json{{"slug", "m"}, {"url", c.url}, {"version", c.version}}}), {}).json();
    EXPECT_EQ(status["available"][0]["downloadable"].get<bool>(), c.downloadable) << c.url << " " << c.version;
  }
}

// Version parts compare as numbers, so 1.10 is newer than 1.9 and equal to 1.10.0. Build times
// decide only when no version is published and both times are known: 2026-02 beats 2026-01 but not
// an empty time. In the last row equal versions settle it despite the later build, and "M" still
// matches "m".
TEST(ModuleCatalogue, UpdatesCompareVersionsThenBuildTimes) {
  const struct {
    const char* version;
    const char* built_at;
    InstalledModule installed;
    bool update;
  } cases[] = {
      {"1.10", "", {"m", "M", "1.9", ""}, true},
      {"1.10", "", {"m", "M", "1.10.0", ""}, false},
      {"", "2026-02", {"m", "M", "1.0.0", "2026-01"}, true},
      {"", "2026-02", {"m", "M", "1.0.0", ""}, false},
      {"1.0.0", "2026-02", {"M", "M", "1.0.0", "2026-01"}, false},
  };
  for (const auto& c : cases) {
    const Json status = check_module_catalogue(
        Json::array({Json{{"slug", "m"}, {"version", c.version}, {"built_at", c.built_at}}}), {c.installed}).json();
    EXPECT_TRUE(status["available"].empty());
    // The test stops on a wrong count because the lines below index the first update, which must
    // exist.
    ASSERT_EQ(status["updates"].size(), c.update ? 1u : 0u) << c.version << " " << c.built_at;
    if (c.update) {
      EXPECT_EQ(status["updates"][0]["installed_version"], c.installed.version);
      EXPECT_EQ(status["updates"][0]["installed_built_at"], c.installed.built_at);
    }
  }
}

}  // namespace
}  // namespace tolvaran::testing
