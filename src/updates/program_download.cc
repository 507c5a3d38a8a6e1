/*
 * Downloads a program copy under a temporary name, verifies its signature, gives it its final name
 * and writes the signature files beside it. If the folder already has a verified copy of that
 * version, the job is done without a download. The target is touched only after the new file has
 * verified, and a file in its way is renamed, not overwritten. Progress is kept in UpdateState
 * under one fixed key, and run_guarded turns a missing folder or an exception into a reported
 * failure.
 */
#include "src/updates/program_download.h"

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/platform/files.h"
#include "base/platform/os_files.h"
#include "base/platform/rename_no_replace.h"
#include "base/text/printable_text.h"
#include "base/text/unicode.h"
#include "src/shell/program_copies.h"
#include "src/shell/program_signature.h"
#include "src/updates/file_download.h"

namespace tolvaran {

namespace {

constexpr std::string_view kKey = kProgramDownloadKey;
// Bounds the search for a free name, which runs from ".damaged" to ".damaged-99".
constexpr int kDamagedNames = 99;

// Writes exactly the bytes of the text, with no line end or terminator added.
Result<void> write_text_file(const std::filesystem::path& path, std::string_view text) {
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

class ProgramDownload {
 public:
  // version_ is for console lines only; file names and signature checks use job_.version
  // unchanged.
  ProgramDownload(DownloadJob job, std::shared_ptr<UpdateState> state, std::filesystem::path folder)
      : job_(std::move(job)), state_(std::move(state)), folder_(std::move(folder)), version_(printable_text(job_.version)) {}

  ~ProgramDownload() {
    if (!part_.empty()) (void)os::remove_file(part_);
  }

  void run() {
    if (find_verified_program_copy(folder_, job_.version)) {
      set_download_status(*state_, kKey, "done", 0, 0, program_copy_file_name(job_.version));
      return;
    }
    // The version becomes a file name, so it is checked before anything is written.
    if (!is_plain_version(job_.version))
      return fail("The file that arrived is not the publisher's signed program of this version, so it was not kept.");
    const std::string name = program_copy_file_name(job_.version);
    const std::filesystem::path target = folder_ / name;
    // Lies in the target's own folder, so the later move is a rename. Setting part_ before the
    // download lets the destructor remove a partial file after an exception.
    part_ = unique_part_path(folder_, name, ".part");

    print_console_text(ConsoleStream::output, fmt::format("  downloading Tolvaran {} ...\n", version_));
    const auto downloaded = download_file(job_.url, part_, job_.size_bytes, kMaxProgramDownloadBytes,
                                          [this](std::uint64_t received, std::uint64_t total) {
                                            set_download_status(*state_, kKey, "downloading", received, total, "");
                                          });
    if (!downloaded) return fail(downloaded.error().message);
    set_download_status(*state_, kKey, "checking", 0, 0, "");
    // Verified under the temporary name, so a bad download cannot displace a file that already
    // holds the target name.
    if (!verify_program_signature_v2(part_, job_.version, job_.signature))
      return fail("The file that arrived is not the publisher's signed program of this version, so it was not kept.");

    std::error_code status_error;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. No
    // verified copy was found at the start, so whatever is here is treated as damaged.
    if (std::filesystem::symlink_status(target, status_error).type() != std::filesystem::file_type::not_found &&
        !move_damaged_aside(target, name))
      return fail(fmt::format("A damaged file named {} is in the folder and could not be moved aside. Close any program "
                              "using it, or move it away, and try again.",
                              name));
    // Refuses to overwrite, so a file that took the name since the check above is kept and the
    // download fails instead.
    if (!rename_without_replace(part_, target)) return fail("The new program could not be saved in the folder.");
    // From here on the file belongs to the folder, and neither fail() nor the destructor may
    // remove it.
    part_.clear();

    // The copy counts as verified only with this signature beside it, so failing to write it fails
    // the job. The program file itself stays in the folder.
    if (!write_text_file(make_sig2_path(target), trim_white_space(job_.signature))) {
      set_download_status(*state_, kKey, "failed", 0, 0, "The new program's signature could not be saved in the folder.");
      return;
    }
    // The v1 signature is optional: it is written only if it verifies against the placed file, and
    // a failed write still leaves the job "done".
    if (verify_program_signature_v1(target, job_.signature_v1))
      (void)write_text_file(make_sig_path(target), trim_white_space(job_.signature_v1));
    set_download_status(*state_, kKey, "done", 0, 0, name);
    print_console_text(ConsoleStream::output,
                       fmt::format("  Tolvaran {} is in this folder as {}. It starts the next time Tolvaran is "
                                   "started; this copy stays where it is.\n",
                                   version_, name));
  }

 private:
  // Renames the unverified file of the target name to the first free ".damaged" name.
  bool move_damaged_aside(const std::filesystem::path& target, const std::string& name) {
    for (int number = 1; number <= kDamagedNames; ++number) {
      // The first try has no number: "name.damaged", then "name.damaged-2", "name.damaged-3" and
      // so on.
      const std::string candidate = number == 1 ? name + ".damaged" : fmt::format("{}.damaged-{}", name, number);
      const auto moved = rename_without_replace(target, folder_ / candidate);
      if (moved) {
        print_console_text(ConsoleStream::output, fmt::format("  the damaged {} was kept as {}\n", name, candidate));
        return true;
      }
      // Only a taken name is worth another try. Another error, such as a file that cannot be
      // moved, would most likely repeat for each candidate.
      if (!moved.error().exists) return false;
    }
    return false;
  }

  // Meant for failures before the file has its final name, as it deletes the temporary file. The
  // status gets the text as given, the console a printable form.
  void fail(std::string_view text) {
    if (!part_.empty()) (void)os::remove_file(part_);
    part_.clear();
    set_download_status(*state_, kKey, "failed", 0, 0, text);
    print_console_text(ConsoleStream::output,
                       fmt::format("  download of Tolvaran {} failed: {}\n", version_, printable_text(text)));
  }

  DownloadJob job_;
  std::shared_ptr<UpdateState> state_;
  std::filesystem::path folder_;
  std::string version_;
  // Non-empty only while a temporary file may exist that this object must remove.
  std::filesystem::path part_;
};

// Handles the whole job for both entry points; an empty folder means that the executable's own
// folder was not found.
void run_guarded(DownloadJob job, std::shared_ptr<UpdateState> state, const std::optional<std::filesystem::path>& folder) {
  try {
    if (!folder) {
      set_download_status(*state, kKey, "failed", 0, 0, "The program's own folder could not be found.");
      print_console_text(ConsoleStream::output,
                         fmt::format("  download of Tolvaran {} failed: The program's own folder could not be found.\n",
                                     printable_text(job.version)));
    } else {
      // state is copied, not moved, because the last line still needs it. The temporary object is
      // destroyed when this statement ends, so the partial file is cleaned up before the final
      // report.
      ProgramDownload(std::move(job), state, *folder).run();
    }
  } catch (...) {
    // Reported below; a background thread has no one to hand a failure to.
  }
  // Runs after normal returns as well as after an exception.
  fail_unfinished_download(*state, kKey, "The download stopped unexpectedly. Try again.");
}

}  // namespace

void run_program_download(DownloadJob job, std::shared_ptr<UpdateState> state) {
  run_guarded(std::move(job), std::move(state), find_exe_dir());
}

void run_program_download(DownloadJob job, std::shared_ptr<UpdateState> state, const std::filesystem::path& folder) {
  // The path becomes an optional that holds a value, so the branch for a folder that was not found
  // cannot run from here.
  run_guarded(std::move(job), std::move(state), folder);
}

}  // namespace tolvaran
