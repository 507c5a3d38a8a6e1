// Installing modules from a publisher on loopback into a live module set, and the re-check
// that leaves out a module file damaged on disk.
#include "src/updates/module_install.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "src/answer/answer_question.h"

#include "src/live/live_modules.h"
#include "src/modules/module_key.h"
#include "src/updates/module_recheck.h"
#include "tests/support/wait_until.h"
#include "tests/modules/reader/module_fixture.h"
#include "tests/updates/test_publisher.h"
#include "tools/qem_writer/image_patch.h"

namespace tolvaran::testing {
namespace {

using Image = std::vector<std::uint8_t>;
using Json = nlohmann::ordered_json;

writer::ModuleDescription module_description(const std::string& slug, std::uint16_t minor, bool signed_module = true) {
  writer::ModuleDescription description = herbs_description();
  description.metadata = Json{{"module_slug", slug}, {"module_name", slug}, {"built_at", "2026-01-02"}}.dump();
  description.header.version_minor = minor;
  if (signed_module) description.signing_seed = development_seed();
  return description;
}

class ModuleInstallTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    modules_ = folder_ / "modules";
    std::filesystem::create_directories(modules_);
    live_ = std::make_shared<LiveModules>();
    live_->modules_dir = modules_;
    live_->module_key = default_module_key();
    reload();
  }

  void reload() {
    auto base = load_modules(modules_, true, {}, live_->module_key, [](std::string_view) {});
    ASSERT_TRUE(base);
    auto knowledge = std::make_shared<const KnowledgeBase>(std::move(*base));
    updates_ = std::make_shared<UpdateState>("", "", UpdateSwitches{}, list_module_infos(*knowledge));
    live_->knowledge = std::move(knowledge);
  }

  // Publishes the image and runs the download of `key` at `version` to its end.
  Json install(const std::string& key, const std::string& version, const Image& image) {
    const std::string path = "/" + key + "-" + version + ".qem";
    publisher_.set(path, Reply(std::string(image.begin(), image.end())));
    DownloadJob job;
    job.key = key;
    job.name = key;
    job.version = version;
    job.url = publisher_.url(path);
    job.size_bytes = image.size();
    EXPECT_TRUE(begin_download(*updates_, job));
    run_module_download(job, live_, updates_);
    return entry(key);
  }

  Json entry(const std::string& key) {
    const Json report = build_updates_json(*updates_).json();
    for (const Json& download : report["downloads"])
      if (download["slug"] == key) return download;
    return nullptr;
  }

  // The file names of the live set's modules. The snapshot is held in a local: another thread
  // may replace the set and free the old one while the names are read.
  std::vector<std::string> loaded_names() const {
    const std::shared_ptr<const KnowledgeBase> snapshot = live_->snapshot();
    std::vector<std::string> names;
    for (const ModuleHandle& module : snapshot->modules) names.push_back(module->path.filename());
    return names;
  }

  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(modules_)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TestPublisher publisher_;
  std::filesystem::path modules_;
  std::shared_ptr<LiveModules> live_;
  std::shared_ptr<UpdateState> updates_;
};

TEST_F(ModuleInstallTest, VerifiedModuleIsInstalledWhileRequestsKeepTheirSet) {
  const std::shared_ptr<const KnowledgeBase> before = live_->snapshot();
  const Json done = install("herbs", "1.2.0", build_image(module_description("Herbs", 2)));
  EXPECT_EQ(done["status"], "done");
  EXPECT_EQ(done["detail"], "");
  EXPECT_EQ(done["received"], done["total"]);
  EXPECT_EQ(files(), (std::vector<std::string>{"herbs-1.2.0.qem"}));
  EXPECT_EQ(live_->snapshot()->modules.size(), 1u);
  EXPECT_TRUE(before->modules.empty());  // a request that began earlier keeps its own set
  EXPECT_EQ(install("herbs", "1.2.0", build_image(module_description("herbs", 2)))["detail"],
            "A file with this module's name and version is already in the modules folder.");
}

TEST_F(ModuleInstallTest, RefusalsLeaveTheFolderAsItWas) {
  const Image good = build_image(module_description("herbs", 2));
  Image forged = good;
  forged[forged.size() / 2] ^= 0x01;
  Image foreign = good;
  Ed25519Seed other_seed = development_seed();
  other_seed[0] ^= 1;
  ASSERT_TRUE(writer::resign(foreign, other_seed));
  writer::ModuleDescription unnumbered = module_description("herbs", 0);
  unnumbered.header.version_major = 0;
  const std::string html = "<html>not a module</html>";

  const struct {
    const char* what;
    std::string version;
    Image image;
    std::string detail;
  } cases[] = {
      {"unsigned", "1.2.0", build_image(module_description("herbs", 2, false)),
       "What arrived is not the publisher's signed, unmodified file. Nothing was installed."},
      {"forged", "1.2.0", forged, "What arrived is not the publisher's signed, unmodified file. Nothing was installed."},
      {"foreign-signed", "1.2.0", foreign,
       "What arrived is not the publisher's signed, unmodified file. Nothing was installed."},
      {"not a module", "1.2.0", Image(html.begin(), html.end()),
       "What arrived is not a Tolvaran module. Nothing was installed."},
      {"another module", "1.2.0", build_image(module_description("herbs2", 2)),
       "What arrived is a different module. Nothing was installed."},
      {"another version", "1.3.0", good, "What arrived is version 1.2.0 of this module, not 1.3.0. Nothing was installed."},
      {"no version", "1.0.0", build_image(unnumbered),
       "What arrived is version an unnumbered of this module, not 1.0.0. Nothing was installed."},
  };
  for (const auto& c : cases) {
    const Json failed = install("herbs", c.version, c.image);
    EXPECT_EQ(failed["status"], "failed") << c.what;
    EXPECT_EQ(failed["detail"], c.detail) << c.what;
    EXPECT_TRUE(files().empty()) << c.what;
  }
  EXPECT_TRUE(live_->snapshot()->modules.empty());
}

TEST_F(ModuleInstallTest, DownloadCutAtEveryTenthInstallsNothingAndLeavesNoFile) {
  const Image image = build_image(module_description("herbs", 2));
  for (int tenth = 0; tenth < 10; ++tenth) {
    const std::size_t sent = image.size() * tenth / 10;
    publisher_.set("/herbs-1.2.0.qem", Reply(std::string(image.begin(), image.end())).cut(sent));
    DownloadJob job;
    job.key = job.name = "herbs";
    job.version = "1.2.0";
    job.url = publisher_.url("/herbs-1.2.0.qem");
    job.size_bytes = image.size();
    ASSERT_TRUE(begin_download(*updates_, job));
    run_module_download(job, live_, updates_);
    const Json failed = entry("herbs");
    EXPECT_EQ(failed["status"], "failed") << sent << " of " << image.size();
    EXPECT_EQ(failed["detail"], "The download was cut short. Try again.") << sent;
    EXPECT_TRUE(files().empty()) << sent;  // no module and no partial file
    EXPECT_TRUE(live_->snapshot()->modules.empty());
  }
  EXPECT_EQ(install("herbs", "1.2.0", image)["status"], "done");  // the whole file still installs
}

TEST_F(ModuleInstallTest, TwoInstallsAtOnceBothLand) {
  const Image herbs = build_image(module_description("herbs", 2));
  const Image mint = build_image(module_description("mint", 1));
  std::thread first([&] { install("herbs", "1.2.0", herbs); });
  std::thread second([&] { install("mint", "1.1.0", mint); });
  first.join();
  second.join();
  EXPECT_EQ(entry("herbs")["status"], "done");
  EXPECT_EQ(entry("mint")["status"], "done");
  EXPECT_EQ(live_->snapshot()->modules.size(), 2u);
  EXPECT_FALSE(is_download_running(*updates_));
}

TEST_F(ModuleInstallTest, RecheckLeavesOutAModifiedFileThatHidesAnOlderCopy) {
  const Image older = build_image(module_description("herbs", 0));
  Image newer = build_image(module_description("herbs", 1));
  write("modules/herbs-1.0.qem", older);
  write("modules/herbs-1.1.qem", newer);
  reload();
  const std::shared_ptr<const KnowledgeBase> before = live_->snapshot();
  ASSERT_EQ(before->modules.size(), 1u);
  ASSERT_EQ(before->modules[0]->version_text, "1.1.0");

  newer[newer.size() / 2] ^= 0x01;
  write("modules/herbs-1.1.qem", newer);
  recheck_modules(*live_, *updates_);
  ASSERT_EQ(live_->snapshot()->modules.size(), 1u);
  EXPECT_EQ(live_->snapshot()->modules[0]->version_text, "1.0.0");
  EXPECT_EQ(files(), (std::vector<std::string>{"herbs-1.0.qem", "herbs-1.1.qem"}));
  EXPECT_EQ(before->modules[0]->version_text, "1.1.0");  // requests in flight keep answering from theirs

  // An install during a later re-check waits for the skip list and keeps the damaged file out.
  std::thread install_thread([&] { install("mint", "1.1.0", build_image(module_description("mint", 1))); });
  recheck_modules(*live_, *updates_);
  install_thread.join();
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"herbs-1.0.qem", "mint-1.1.0.qem"}));
}

// A module file truncated, grown or rewritten on disk while questions are answered from the
// loaded set: nothing crashes, the re-check leaves the damaged file out for its older copy, and
// answers go on from the others.
TEST_F(ModuleInstallTest, ModuleFileChangedOnDiskWhileAnswering) {
  const Image older = build_image(module_description("herbs", 0));
  const Image newer = build_image(module_description("herbs", 1));
  const Image mint = build_image(module_description("mint", 1));
  Image truncated(newer.begin(), newer.begin() + static_cast<std::ptrdiff_t>(newer.size() / 2));
  Image grown = newer;
  grown.insert(grown.end(), 4096, 0x5A);
  Image rewritten = newer;
  for (std::size_t at = 200; at < rewritten.size(); at += 97) rewritten[at] ^= 0x55;
  const struct {
    const char* what;
    const Image& bytes;
  } changes[] = {{"truncated", truncated}, {"grown", grown}, {"rewritten", rewritten}};

  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    write("modules/herbs-1.0.qem", older);
    write("modules/herbs-1.1.qem", newer);
    write("modules/mint-1.1.qem", mint);
    reload();
    ASSERT_EQ(live_->snapshot()->modules.size(), 2u);

    std::atomic<bool> stop = false;
    std::atomic<int> answered = 0;
    std::thread asker([&] {
      while (!stop) {
        const std::shared_ptr<const KnowledgeBase> base = live_->snapshot();
        if (answer_question(*base, "Does ginger help with nausea?", 12, 5)) ++answered;
      }
    });
    while (answered < 3) std::this_thread::yield();
    write("modules/herbs-1.1.qem", change.bytes);  // in place, as a copy over the file does
    recheck_modules(*live_, *updates_);
    const int before = answered;
    while (answered < before + 3) std::this_thread::yield();
    stop = true;
    asker.join();

    EXPECT_EQ(loaded_names(), (std::vector<std::string>{"herbs-1.0.qem", "mint-1.1.qem"}));
    EXPECT_TRUE(answer_question(*live_->snapshot(), "Does ginger help with nausea?", 12, 5));
    std::lock_guard skip_lock(live_->reload_skip_lock);
    live_->reload_skip.clear();
  }
}

// Another program rewrites a loaded module file in place: the watch notices by size or by
// modification time alone, and leaves the module out (its older copy, when there is one,
// takes its place); a file replaced under its name is left alone, its mapping being intact.
TEST_F(ModuleInstallTest, WatchLeavesOutAModuleRewrittenInPlace) {
  const Image older = build_image(module_description("herbs", 0));
  const Image newer = build_image(module_description("herbs", 1));
  const Image mint = build_image(module_description("mint", 1));
  // Waits for the live set to become `expected`, for at most a generous deadline.
  const auto wait_for_set = [&](const std::vector<std::string>& expected) {
    tolvaran::testing::wait_until([&] { return loaded_names() == expected; });
    return loaded_names();
  };
  // Writes over the file in place, as a copy over it does, and moves its time on by a second:
  // a rewrite within the file system's time step would otherwise keep the old time.
  const auto rewrite_in_place = [&](const std::string& name, const Image& bytes) {
    const auto path = modules_ / name;
    const auto mapped_time = std::filesystem::last_write_time(path);
    write("modules/" + name, bytes);
    std::filesystem::last_write_time(path, mapped_time + std::chrono::seconds(1));
  };

  write("modules/herbs-1.0.qem", older);
  write("modules/herbs-1.1.qem", newer);
  write("modules/mint-1.1.qem", mint);
  reload();
  ASSERT_EQ(loaded_names(), (std::vector<std::string>{"herbs-1.1.qem", "mint-1.1.qem"}));
  {
    SCOPED_TRACE("another intact module copied over it: the older copy takes its place");
    std::jthread watch(
        [&](std::stop_token stop) { watch_module_files(*live_, *updates_, std::chrono::milliseconds(20), stop); });
    rewrite_in_place("herbs-1.1.qem", build_image(module_description("herbs", 2)));
    EXPECT_EQ(wait_for_set({"herbs-1.0.qem", "mint-1.1.qem"}),
              (std::vector<std::string>{"herbs-1.0.qem", "mint-1.1.qem"}));
  }
  {
    SCOPED_TRACE("the same bytes again with a later time, no other copy: the module is left out");
    std::filesystem::remove(modules_ / "herbs-1.0.qem");
    write("modules/herbs-1.1.qem", newer);
    {
      std::lock_guard skip_lock(live_->reload_skip_lock);
      live_->reload_skip.clear();
    }
    reload();
    ASSERT_EQ(loaded_names(), (std::vector<std::string>{"herbs-1.1.qem", "mint-1.1.qem"}));
    std::jthread watch(
        [&](std::stop_token stop) { watch_module_files(*live_, *updates_, std::chrono::milliseconds(20), stop); });
    // A file replaced under its name keeps the loaded copy, which is still whole.
    write("modules/replacement.tmp", mint);
    std::filesystem::rename(modules_ / "replacement.tmp", modules_ / "mint-1.1.qem");
    rewrite_in_place("herbs-1.1.qem", newer);
    EXPECT_EQ(wait_for_set({"mint-1.1.qem"}), (std::vector<std::string>{"mint-1.1.qem"}));
    EXPECT_TRUE(answer_question(*live_->snapshot(), "Does ginger help with nausea?", 12, 5));
  }
  EXPECT_TRUE(module_files_changed_in_place(*live_->snapshot()).empty());
}

// The modules folder removed while the server runs, then put back: answers go on from the
// loaded set, an install meanwhile fails cleanly, and installs work again once it is back.
TEST_F(ModuleInstallTest, ModulesFolderThatDisappearsAndComesBack) {
  const Image herbs = build_image(module_description("herbs", 1));
  write("modules/herbs-1.1.qem", herbs);
  reload();
  std::filesystem::remove_all(modules_);

  recheck_modules(*live_, *updates_);
  ASSERT_EQ(live_->snapshot()->modules.size(), 1u);
  EXPECT_EQ(live_->snapshot()->modules[0]->signature_status(), ModuleSignatureStatus::kVerified);
  EXPECT_TRUE(answer_question(*live_->snapshot(), "Does ginger help with nausea?", 12, 5));
  const Json failed = install("mint", "1.1.0", build_image(module_description("mint", 1)));
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_NE(failed["detail"], "");
  EXPECT_EQ(live_->snapshot()->modules.size(), 1u);

  std::filesystem::create_directories(modules_);
  write("modules/herbs-1.1.qem", herbs);
  EXPECT_EQ(install("mint", "1.1.0", build_image(module_description("mint", 1)))["status"], "done");
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"herbs-1.1.qem", "mint-1.1.0.qem"}));
}

}  // namespace
}  // namespace tolvaran::testing
