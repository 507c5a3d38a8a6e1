/*
 * Takes one module download from job to live module set: the file is fetched under a temporary
 * name in the modules folder, its signature is checked both raw and opened, its slug and version
 * are matched to the job, and it is then renamed and loaded. Progress goes into the shared
 * UpdateState under the job's key. Until the rename a failure goes through refuse(), which deletes
 * the temporary file; after it the module file stays in the folder. The rebuild and swap hold
 * reload_skip_lock, which the re-check takes for its own swaps.
 */
#include "src/updates/module_install.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/platform/os_files.h"
#include "base/platform/rename_no_replace.h"
#include "base/text/ascii.h"
#include "base/text/printable_text.h"
#include "src/live/live_modules.h"
#include "src/modules/json_members.h"
#include "src/modules/module_listing.h"
#include "src/modules/module_verify.h"
#include "src/shell/program_copies.h"
#include "src/updates/downloaded_module_check.h"
#include "src/updates/file_download.h"
#include "src/updates/module_recheck.h"

namespace tolvaran {

namespace {

constexpr std::string_view kNotAModule = "What arrived is not a Tolvaran module. Nothing was installed.";
constexpr std::string_view kNotVerified =
    "What arrived is not the publisher's signed, unmodified file. Nothing was installed.";

// No dot, slash or capital letter passes, so a key cannot name another folder.
bool is_module_slug_char(char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '_'; }

// The key and version become a file name: only a catalogue slug and a plain version may.
bool is_safe_file_base(const DownloadJob& job) {
  // The empty key is tested by itself because all_of is true for an empty range. An empty version
  // is allowed, since the file is then named by the key alone.
  return !job.key.empty() && job.key.size() <= 80 && std::all_of(job.key.begin(), job.key.end(), is_module_slug_char) &&
         (job.version.empty() || is_plain_version(job.version));
}

class ModuleInstall {
 public:
  // name_ reads the member job_, not the parameter, which has been moved from by then. This relies
  // on job_ being declared before name_.
  ModuleInstall(DownloadJob job, std::shared_ptr<LiveModules> live, UpdateState& updates)
      : job_(std::move(job)), live_(std::move(live)), updates_(updates), name_(printable_text(job_.name)) {}

  void run() {
    if (!is_safe_file_base(job_)) return refuse("The module's name or version cannot be used as a file name. Nothing was installed.");
    const std::string base = module_file_base(job_);
    // The temporary file shares a folder with the final one, so placing it is a plain rename.
    // part_ is set before the download starts, so the destructor removes a partial file even after
    // an exception.
    part_ = unique_part_path(live_->modules_dir, base, ".qem.part");
    const std::filesystem::path final_path = live_->modules_dir / (base + ".qem");

    print_console_text(ConsoleStream::output,
                       fmt::format("  downloading \"{}\" {} ...\n", name_, printable_text(job_.version)));
    const auto downloaded = download_file(job_.url, part_, job_.size_bytes, kMaxModuleDownloadBytes,
                                          [this](std::uint64_t received, std::uint64_t total) {
                                            set_download_status(updates_, job_.key, "downloading", received, total, "");
                                          });
    if (!downloaded) return refuse(downloaded.error().message);
    set_download_status(updates_, job_.key, "checking", 0, 0, "");

    // The raw file is proven before anything parses it.
    const ModuleSignatureStatus raw = check_downloaded_module(part_, publisher_public_key());
    if (raw == ModuleSignatureStatus::kUnchecked) return refuse(kNotAModule);
    if (raw != ModuleSignatureStatus::kVerified) return refuse(kNotVerified);
    {
      auto module = open_module(part_, live_->module_key);
      if (!module) return refuse(kNotAModule);
      // The second check covers the opened module, whose slug and version are read next.
      if (verify_module_file(**module) != ModuleSignatureStatus::kVerified) return refuse(kNotVerified);
      const std::string* slug = string_member((*module)->metadata.json(), "module_slug");
      // A missing slug counts as empty and cannot match, since an empty key was refused at the
      // start. Case is ignored: slug "Birds-EU" fits the key "birds-eu".
      if (!equals_ignoring_ascii_case(slug ? *slug : std::string(), job_.key))
        return refuse("What arrived is a different module. Nothing was installed.");
      const std::string& version = (*module)->version_text;
      // A job without a version accepts whichever version arrived.
      if (!job_.version.empty() && version != job_.version)
        return refuse(fmt::format("What arrived is version {} of this module, not {}. Nothing was installed.",
                                  version.empty() ? "an unnumbered" : printable_text(version), job_.version));
    }  // the module's mapping of the file is released here, before the move

    const auto placed = rename_without_replace(part_, final_path);
    // A file already holding the final name is left as it is, and the new download is discarded.
    if (!placed && placed.error().exists)
      return refuse("A file with this module's name and version is already in the modules folder.");
    if (!placed) return refuse(fmt::format("The module could not be placed in the modules folder ({}).", placed.error().message));
    // The temporary name no longer exists after the rename; an empty part_ tells the destructor
    // that nothing is left to remove.
    part_.clear();
    set_download_status(updates_, job_.key, "loading", 0, 0, "");

    std::size_t module_count = 0;
    std::uint64_t fact_count = 0;
    {
      // Held from reading the skip list until the swap. Otherwise a re-check could add a file and
      // swap in its set meanwhile, and this older rebuild would bring that file back.
      std::lock_guard skip_lock(live_->reload_skip_lock);
      Result<KnowledgeBase> rebuilt = reload_modules(live_->modules_dir, live_->reload_skip, live_->module_key);
      if (!rebuilt) {
        // refuse() does not fit here, because the file is already installed. The live set stays as
        // it was.
        set_download_status(updates_, job_.key, "failed", 0, 0,
                            fmt::format("The module was downloaded but could not be loaded ({}). Restart Tolvaran.",
                                        rebuilt.error().message));
        return;
      }
      auto next = std::make_shared<const KnowledgeBase>(std::move(*rebuilt));
      // The counts and the module list are taken before next is moved into the live state, as the
      // pointer is empty afterwards.
      module_count = next->modules.size();
      for (const ModuleHandle& module : next->modules) fact_count += module->fact_count;
      refresh_module_status(updates_, list_module_infos(*next));
      live_->replace_knowledge(std::move(next));
    }
    set_download_status(updates_, job_.key, "done", 0, 0, "");
    print_console_text(ConsoleStream::output,
                       fmt::format("  installed \"{}\" as {}; now {} modules, {} facts\n", name_,
                                   printable_text(final_path.filename().string()), module_count, fact_count));
    // Called after the lock's block has ended, because recheck_modules locks reload_skip_lock
    // itself.
    recheck_modules(*live_, updates_);
  }

  // A temporary file left by an early end is removed too.
  ~ModuleInstall() {
    if (!part_.empty()) (void)os::remove_file(part_);
  }

 private:
  void refuse(std::string_view text) {
    if (!part_.empty()) (void)os::remove_file(part_);
    part_.clear();
    set_download_status(updates_, job_.key, "failed", 0, 0, text);
    print_console_text(ConsoleStream::output,
                       fmt::format("  download of \"{}\" failed: {}\n", name_, printable_text(text)));
  }

  DownloadJob job_;
  std::shared_ptr<LiveModules> live_;
  UpdateState& updates_;
  std::string name_;
  // Empty whenever there is no temporary file to clean up.
  std::filesystem::path part_;
};

}  // namespace

// Does no checking of its own; run() passes the job through is_safe_file_base first.
std::string module_file_base(const DownloadJob& job) {
  return job.version.empty() ? job.key : job.key + "-" + job.version;
}

void run_module_download(DownloadJob job, std::shared_ptr<LiveModules> live, std::shared_ptr<UpdateState> updates) {
  // Copied before the job is moved away, since the last line still needs it.
  const std::string key = job.key;
  try {
    ModuleInstall(std::move(job), std::move(live), *updates).run();
  } catch (...) {
    // Reported below; a background thread has no one to hand a failure to.
  }
  // Reached on normal returns too. The ModuleInstall temporary is destroyed by then, so its
  // cleanup comes before this final report.
  fail_unfinished_download(*updates, key, "The download stopped unexpectedly. Try again.");
}

}  // namespace tolvaran
