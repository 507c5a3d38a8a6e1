#pragma once
// Whether the downloaded program copy of a version verifies, remembered by the identity of the
// file that was hashed (device, inode, size, modification time) and the text of its signature
// file. The updates report asks on every call; hashing a copy of hundreds of megabytes each
// time would hold a request thread for a tenth of a second, so a copy is hashed once and again
// only after it or its signature changed. Callers that find the same copy being hashed wait
// for that hash instead of hashing it again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/platform/process.h"

namespace tolvaran {

class ProgramCopyVerdicts {
 public:
  // Hashes the open copy and checks its signature text; verify_program_signature_v2 unless a
  // test counts the calls.
  using Check = std::function<bool(const ProgramFile& file, std::string_view version, std::string_view signature_text)>;

  // Called as a hash's verdict is kept, where memory is taken; a test's may throw.
  using Keeping = std::function<void()>;

  ProgramCopyVerdicts();
  explicit ProgramCopyVerdicts(Check check, Keeping keeping = {})
      : check_(std::move(check)), keeping_(std::move(keeping)) {}

  // The path of the copy of `version` in `folder` when its ".sig2" signature verifies (see
  // find_verified_program_copy). Only the latest verdict is kept: one version is listed at a time.
  // Fails when the hash fails (a read error, no memory) or its verdict cannot be kept: every
  // caller that waited for that hash gets the failure, no verdict is kept, and the next call
  // hashes again.
  Result<std::optional<std::filesystem::path>> verified_copy(const std::filesystem::path& folder,
                                                             std::string_view version) const;

  // How many callers wait for a hash under way now.
  std::size_t callers_waiting() const;

 private:
  // One state of a copy: what a verdict holds for.
  struct CopyState {
    std::filesystem::path path;
    std::string version;
    std::string signature_text;
    ProgramFile::Identity identity;
    bool operator==(const CopyState&) const = default;
  };
  struct Verdict {
    CopyState state;
    bool verified = false;
    std::uint64_t hash_number = 0;
  };
  struct Hashing {
    CopyState state;
    std::shared_future<Result<bool>> verified;
    std::uint64_t number = 0;  // hashes started in this order; a later one opened the copy later
  };

  Check check_;
  Keeping keeping_;
  // Guards last_ and hashing_; never held while a copy is hashed.
  mutable std::mutex lock_;
  mutable std::optional<Verdict> last_;
  mutable std::optional<Hashing> hashing_;  // the latest hash under way
  mutable std::uint64_t hashes_started_ = 0;
  mutable std::size_t callers_waiting_ = 0;
};

}  // namespace tolvaran
