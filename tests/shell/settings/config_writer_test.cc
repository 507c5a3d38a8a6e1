/*
 * Checks how saved settings get into config.md, first as pure text and then on disk.
 * rewrite_config_text turns the old text and a list of pairs into the new text, and save_config_md
 * applies the same rewrite to a file. The disk tests then cover what must hold around it: files
 * that can't be read or written stay as they are, links and modes survive, and no temporary file
 * is left. The last test saves from many threads at once and expects no change to be lost.
 */
#include "src/shell/config_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/platform/file_lock.h"
#include "src/shell/settings.h"
#include "tests/support/temp_folder.h"

namespace tolvaran {
namespace {

using ::tolvaran::testing::TempFolderTest;

// The order matters: keys the file doesn't have yet are appended in the order of this list.
const std::vector<ConfigPair> kSettingsSave = {
    {"check_app_updates", "true"}, {"check_new_modules", "false"}, {"check_module_updates", "true"},
    {"api_enabled", "true"},       {"endpoint_note", "true"},      {"endpoint_json", "false"},
    {"api_port", "30000"},
};
// Touches no port and no update switch, so it also shows that the combined lines for those stay
// when a save doesn't concern them.
const std::vector<ConfigPair> kTermsSave = {
    {"terms_accepted", "2"},
    {"terms_accepted_on", "2026-12-12 UTC, Tolvaran 0.5.4"},
};
// The smallest save, used where a single changed line is enough to show the effect.
const std::vector<ConfigPair> kPortSave = {{"api_port", "30000"}};

struct RewriteCase {
  const char* name;
  const char* before;
  // Points to one of the lists above, which outlive the table.
  const std::vector<ConfigPair>* pairs;
  const char* after;
};

// A saved key replaces its first line in plain "key: value" form and its later lines are dropped.
// Keys without a line go under a new heading at the end, even if that heading already occurs
// further up. All other lines keep their text.
TEST(RewriteConfigText, EditsTheFileInPlace) {
  // Combined lines are split up only when a save concerns them. With api_port saved as 30000,
  // "port: 9000" must become "web_port: 9000", or the web port would be lost. In the same way
  // update_check and check_for_updates go once the separate switches are saved. One CR LF in the
  // file makes every line end CR LF.
  const RewriteCase cases[] = {
      {"missing file", "", &kTermsSave,
       "# Settings\n\n## Settings saved from the program\n\n"
       "terms_accepted: 2\nterms_accepted_on: 2026-12-12 UTC, Tolvaran 0.5.4\n"},
      {"no saved key yet", "# My notes\ntheme: dark\n", &kPortSave,
       "# My notes\ntheme: dark\n\n## Settings saved from the program\n\napi_port: 30000\n"},
      {"saved again in place",
       "# My notes\n\n## Settings saved from the program\n\napi_port: 1\n", &kPortSave,
       "# My notes\n\n## Settings saved from the program\n\napi_port: 30000\n"},
      {"terms after settings", "x: 1\n\n## Settings saved from the program\n\napi_port: 30000\n", &kTermsSave,
       "x: 1\n\n## Settings saved from the program\n\napi_port: 30000\n\n## Settings saved from the program\n\n"
       "terms_accepted: 2\nterms_accepted_on: 2026-12-12 UTC, Tolvaran 0.5.4\n"},
      {"mixed line ends become CR LF", "a: 1\r\nb: 2\napi_port: 5\n", &kPortSave, "a: 1\r\nb: 2\r\napi_port: 30000\r\n"},
      {"last line gains its end, trailing blank lines stay", "api_port: 5\n\n\nnote", &kPortSave,
       "api_port: 30000\n\n\nnote\n"},
      {"other keys untouched", "Web Port = 9090\napi_port: 5\n", &kPortSave, "Web Port = 9090\napi_port: 30000\n"},
      {"combined port becomes web port", "port: 9000\n", &kPortSave,
       "web_port: 9000\n\n## Settings saved from the program\n\napi_port: 30000\n"},
      {"combined port stays for a terms save", "port: 9000\n", &kTermsSave,
       "port: 9000\n\n## Settings saved from the program\n\n"
       "terms_accepted: 2\nterms_accepted_on: 2026-12-12 UTC, Tolvaran 0.5.4\n"},
      {"second line of a key is dropped", "api_port: 1111\nx\napi_port: 2222\n", &kPortSave,
       "api_port: 30000\nx\n"},
      {"decoration is not kept", "- endpoint_note: yes\n* **API port** = 1\n", &kSettingsSave,
       "endpoint_note: true\napi_port: 30000\n\n## Settings saved from the program\n\n"
       "check_app_updates: true\ncheck_new_modules: false\ncheck_module_updates: true\napi_enabled: true\n"
       "endpoint_json: false\n"},
      {"combined update switch removed", "update_check: no\ncheck_for_updates = no\n", &kSettingsSave,
       "\n## Settings saved from the program\n\n"
       "check_app_updates: true\ncheck_new_modules: false\ncheck_module_updates: true\napi_enabled: true\n"
       "endpoint_note: true\nendpoint_json: false\napi_port: 30000\n"},
      {"combined update switch kept for a terms save", "update_check: no\n", &kTermsSave,
       "update_check: no\n\n## Settings saved from the program\n\n"
       "terms_accepted: 2\nterms_accepted_on: 2026-12-12 UTC, Tolvaran 0.5.4\n"},
      {"comments, headings and unknown keys stay",
       "# T\n<!-- api_port: 1 -->\ntheme: dark\nno separator\ncheck-app-updates: no\nmodule_key: 00\n", &kPortSave,
       "# T\n<!-- api_port: 1 -->\ntheme: dark\nno separator\ncheck-app-updates: no\nmodule_key: 00\n"
       "\n## Settings saved from the program\n\napi_port: 30000\n"},
      {"only blank lines", "\n  \n", &kPortSave,
       "\n  \n# Settings\n\n## Settings saved from the program\n\napi_port: 30000\n"},
      {"byte-order mark kept on an unchanged first line", "\xEF\xBB\xBF# T\napi_port: 1\n", &kPortSave,
       "\xEF\xBB\xBF# T\napi_port: 30000\n"},
      {"byte-order mark lost on a rewritten first line", "\xEF\xBB\xBF" "api_port: 1\n", &kPortSave,
       "api_port: 30000\n"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole text, so blank lines, line ends and the place of each key count too.
    EXPECT_EQ(rewrite_config_text(c.before, *c.pairs), c.after);
  }
}

// Closes the circle with the reader: whatever spelling, duplicate or combined key the file had,
// reading it back must give the saved values.
TEST(RewriteConfigText, SavedValuesWinWhenReadBack) {
  const std::string before =
      "port: 9000\nupdate_check: no\nAPI Port = 1\napi_port: 2\n- **check_new_modules**: yes\nterms_accepted: 1\n";
  // Two saves in a row, the second working on the output of the first. The combined port becomes
  // web_port 9000, "API Port = 1" becomes 30000 and the second api_port line goes. update_check
  // has to go as well, as it could contradict the saved switches.
  const std::string after = rewrite_config_text(rewrite_config_text(before, kSettingsSave), kTermsSave);
  const Settings s = read_config_text(after).settings;
  EXPECT_EQ(s.web_port, 9000);
  EXPECT_EQ(s.api_port, 30000);
  EXPECT_TRUE(s.check_app_updates);
  EXPECT_FALSE(s.check_new_modules);
  EXPECT_TRUE(s.check_module_updates);
  EXPECT_FALSE(s.endpoint_json);
  EXPECT_EQ(s.terms_accepted, 2u);
}

class SaveConfigMd : public TempFolderTest {
 protected:
  std::string text(const std::filesystem::path& path) {
    const auto bytes = read(path);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(SaveConfigMd, WritesAMissingFileAndLeavesNoTemporary) {
  const auto path = folder_ / "config.md";
  ASSERT_TRUE(save_config_md(path, kTermsSave).has_value());
  // A missing file is treated like an empty text.
  EXPECT_EQ(text(path), rewrite_config_text("", kTermsSave));
  // names() shows what the folder holds, so a leftover temporary or lock file would fail the test.
  EXPECT_EQ(names(), (std::vector<std::string>{"config.md"}));
}

TEST_F(SaveConfigMd, KeepsModuleKeyLinesAndNeverWritesThem) {
  const std::string original = "module_key: 00112233\nmodule_key_context: abc\napi_port: 1\n";
  const auto path = write("config.md", {original.begin(), original.end()});
  // Key lines already in the file pass through a save of other settings untouched.
  ASSERT_TRUE(save_config_md(path, kPortSave).has_value());
  EXPECT_EQ(text(path), "module_key: 00112233\nmodule_key_context: abc\napi_port: 30000\n");

  // A pair that would write module_key is refused as a whole. The message names the key so that
  // the cause is clear, but must not repeat its value, which is a secret.
  const std::vector<ConfigPair> secret = {{"module_key", "ffeeddcc"}};
  const auto refused = save_config_md(path, secret);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().message.find("module_key"), std::string::npos);
  EXPECT_EQ(refused.error().message.find("ffeeddcc"), std::string::npos);
  EXPECT_EQ(text(path), "module_key: 00112233\nmodule_key_context: abc\napi_port: 30000\n");
}

TEST_F(SaveConfigMd, NeverReplacesAFileItCannotRead) {
  // 0xFC is a letter in Latin-1 but can't occur in UTF-8. Rewriting such a file could damage the
  // user's text, so the save has to stop before it writes.
  const std::vector<std::uint8_t> latin1 = {'#', ' ', 'f', 0xFC, 'r', '\n', 'a', 'p', 'i', '_', 'p', 'o', 'r', 't',
                                            ':', ' ', '1', '\n'};
  const auto path = write("config.md", latin1);
  const auto result = save_config_md(path, kPortSave);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, path.string() + " is not UTF-8 text, so it was left unchanged; save it as "
                                                    "UTF-8 to let the program change it");
  // Compares bytes, not text, to show that nothing was converted on the way.
  EXPECT_EQ(read(path), latin1);

  // A folder in its place exists but cannot be read as a file.
  const auto folder = folder_ / "sub" / "config.md";
  std::filesystem::create_directories(folder);
  const auto unreadable = save_config_md(folder, kPortSave);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().message, folder.string() +
                                            " could not be read, so it was left unchanged: not a regular file (a "
                                            "folder, pipe or device)");
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // More than a settings file can be is not read, and so not replaced.
  const auto large = folder_ / "large" / "config.md";
  std::filesystem::create_directories(large.parent_path());
  // Grows the file to one byte over the limit, 1048577 bytes, the smallest size that must be
  // refused. If only a part were read and written back, the rest would be lost.
  std::filesystem::resize_file(write("large/config.md", {'#'}), kMaxConfigFileBytes + 1);
  const auto too_large = save_config_md(large, kPortSave);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error().message, large.string() + " could not be read, so it was left unchanged: larger "
                                                        "than 1048576 bytes");
  EXPECT_EQ(std::filesystem::file_size(large), kMaxConfigFileBytes + 1);
}

TEST_F(SaveConfigMd, ALinkedFileIsSavedThroughTheLinkWithItsMode) {
  std::filesystem::create_directory(folder_ / "settings");
  const auto target = write("settings/config.md", {'a', 'p', 'i', '_', 'p', 'o', 'r', 't', ':', ' ', '1', '\n'});
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  const auto link = folder_ / "config.md";
  // The link is relative, so it is resolved from the folder that holds it.
  std::filesystem::create_symlink("settings/config.md", link);

  ASSERT_TRUE(save_config_md(link, kPortSave).has_value());
  // Renaming a new file onto the link's own path would replace the link with a plain file and
  // leave the target with its old value, so the save must work on the target.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(text(target), "api_port: 30000\n");
  // A newly created file would have default permissions; the mode 0640 has to be carried over.
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(names(), (std::vector<std::string>{"config.md", "settings"}));
}

TEST_F(SaveConfigMd, AReadOnlyFileIsASaveFailure) {
  const auto path = write("config.md", {'a', 'p', 'i', '_', 'p', 'o', 'r', 't', ':', ' ', '1', '\n'});
  // Replacing a file by renaming needs write permission on the folder only, so the system alone
  // wouldn't stop the save. The file's own mode has to be looked at.
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  const auto result = save_config_md(path, kPortSave);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, path.string() + " is read-only, so it was left unchanged; allow writing to it "
                                                    "to let the program save settings");
  EXPECT_EQ(text(path), "api_port: 1\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0444));
}

TEST_F(SaveConfigMd, ASaveWithTheFolderLockedElsewhereFailsAtOnce) {
  const auto path = write("config.md", {'a', 'p', 'i', '_', 'p', 'o', 'r', 't', ':', ' ', '1', '\n'});
  {
    // Another process (here: the same lock taken on a descriptor of its own) holds the folder.
    auto held = FileLock::acquire(folder_, std::chrono::milliseconds(0));
    ASSERT_TRUE(held.has_value()) << held.error().message;
    const auto started = std::chrono::steady_clock::now();
    const auto result = save_config_md(path, kPortSave);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, path.string() + " was not saved: another program holds the lock on " +
                                          folder_.string() + "; try again once it has finished");
    // A foreign lock is reported without waiting for it; 100 ms leaves room for a slow machine.
    EXPECT_LT(waited, std::chrono::milliseconds(100));
    EXPECT_EQ(text(path), "api_port: 1\n");
  }
  // The lock ended with the block above, so the same save now succeeds, and the earlier refusal
  // left nothing behind that hinders it.
  ASSERT_TRUE(save_config_md(path, kPortSave).has_value());
  EXPECT_EQ(text(path), "api_port: 30000\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"config.md"}));
}

// The parent folder doesn't exist and a save doesn't create it. The message starts with the file's
// path and includes the system's own reason.
TEST_F(SaveConfigMd, AFailedWriteNamesTheFile) {
  const auto path = folder_ / "missing" / "config.md";
  const auto result = save_config_md(path, kPortSave);
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with(path.string() + " could not be")) << result.error().message;
  EXPECT_NE(result.error().message.find("No such file or directory"), std::string::npos);
}

// Each save reads the file, changes it and writes it back. If two of them overlapped, the later
// write would drop the key added by the other. Saves within this process must therefore wait for
// each other, unlike the save that meets a foreign lock.
TEST_F(SaveConfigMd, OverlappingSavesKeepEachOthersChanges) {
  const auto path = folder_ / "config.md";
  const std::string keys[] = {"check_app_updates", "check_new_modules", "check_module_updates", "api_enabled",
                              "endpoint_note",     "endpoint_json",     "api_port",             "terms_accepted"};
  std::vector<std::thread> threads;
  // Three threads for each of the 8 keys, 24 in all: threads 0, 8 and 16 all write
  // check_app_updates.
  std::vector<char> ok(std::size(keys) * 3);  // not vector<bool>: threads write neighbouring elements
  for (std::size_t t = 0; t < ok.size(); ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because all threads are joined before the test ends.
    threads.emplace_back([&, t] {
      const std::vector<ConfigPair> pair = {{keys[t % std::size(keys)], std::to_string(t)}};
      ok[t] = save_config_md(path, pair).has_value();
    });
  }
  // The results and the file may be read only after every thread has ended.
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < ok.size(); ++t) EXPECT_TRUE(ok[t]) << t;

  const std::string written = text(path);
  for (const std::string& key : keys) {
    // The line break in front ties the key to the start of a line. Values aren't compared, since
    // the order of the three writers of a key is not fixed.
    EXPECT_NE(written.find("\n" + key + ": "), std::string::npos) << key;
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"config.md"}));
}

}  // namespace
}  // namespace tolvaran
