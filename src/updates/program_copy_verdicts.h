#pragma once
// Whether the downloaded program copy of a version verifies, remembered by the identity of the
// file that was hashed (device, inode, size, modification time) and the text of its signature
// file. The updates report asks on every call; hashing a copy of hundreds of megabytes each
// time would hold a request thread for a tenth of a second, so a copy is hashed once and again
// only after it or its signature changed.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform/process.h"

namespace tolvaran {

class ProgramCopyVerdicts {
 public:
  // Hashes the open copy and checks its signature text; verify_program_signature_v2 unless a
  // test counts the calls.
  using Check = std::function<bool(const ProgramFile& file, std::string_view version, std::string_view signature_text)>;

  ProgramCopyVerdicts();
  explicit ProgramCopyVerdicts(Check check) : check_(std::move(check)) {}

  // The path of the copy of `version` in `folder` when its ".sig2" signature verifies (see
  // find_verified_program_copy). Only the latest verdict is kept: one version is listed at a time.
  std::optional<std::filesystem::path> verified_copy(const std::filesystem::path& folder,
                                                     std::string_view version) const;

 private:
  struct Verdict {
    std::filesystem::path path;
    std::string version;
    std::string signature_text;
    ProgramFile::Identity identity;
    bool verified = false;
  };

  Check check_;
  // Held while a copy is hashed, so that calls at the same time hash it once between them.
  mutable std::mutex lock_;
  mutable std::optional<Verdict> last_;
};

}  // namespace tolvaran
