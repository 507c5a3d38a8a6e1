#pragma once
// Program copies: newer releases kept as separate executables beside the running one, named
// "Tolvaran-{version}" (no suffix on Linux), their version keys, and the choice of the newest
// verified copy to run.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/shell/program_signature.h"

namespace tolvaran {

inline constexpr std::string_view kProgramCopyPrefix = "Tolvaran-";
inline constexpr std::string_view kProgramCopySuffix = "";
// The version the running program carries; copies must be strictly newer.
inline constexpr std::string_view kRunningProgramVersion = TOLVARAN_VERSION;

// Major, minor, patch; compared in that order, numerically.
struct CopyVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  auto operator<=>(const CopyVersion&) const = default;
};

// Exactly three "."-separated parts of 1 to 5 ASCII digits each (leading zeros allowed).
bool is_plain_version(std::string_view text);

// The key of a version text; a missing, empty, non-numeric or overflowing part counts 0.
// Parts after the third are ignored. Never fails.
CopyVersion parse_copy_version(std::string_view text);

// "Tolvaran-" + version + the platform's suffix.
std::string program_copy_file_name(std::string_view version);

// The version texts of the program copies in a folder that are newer than `running`, in the
// folder's listing order. The folder's names are read when the listing is made; the
// qualifying versions are produced one by one. An unreadable folder lists nothing.
class ProgramCopyListing {
 public:
  explicit ProgramCopyListing(const std::filesystem::path& folder,
                              CopyVersion running = parse_copy_version(kRunningProgramVersion));
  // The next qualifying version text; nothing once the listing has ended, ever after.
  std::optional<std::string> next();

 private:
  std::vector<std::string> names_;
  std::size_t position_ = 0;
  CopyVersion running_;
};
ProgramCopyListing list_program_copies(const std::filesystem::path& folder);

// The copy that find_newer_program chose: its version text exactly as in the file name, and
// the verified copy itself, still open on the descriptor that was checked.
struct NewerProgram {
  std::string version;
  VerifiedProgramCopy copy;
};

// The check applied to each candidate; find_verified_program_copy unless a test counts calls.
using ProgramCopyCheck =
    std::function<std::optional<VerifiedProgramCopy>(const std::filesystem::path& folder, std::string_view version)>;

// The newest copy in `folder` that is newer than the running program and verifies. Candidates
// are sorted newest first (equal keys keep listing order) before any is checked, and checking
// stops at the first success, so usually one file is hashed. Every failure means nothing.
std::optional<NewerProgram> find_newer_program(const std::filesystem::path& folder);
std::optional<NewerProgram> find_newer_program(const std::filesystem::path& folder, const ProgramCopyCheck& check);

// The folder holding the running executable; nothing when it cannot be found.
std::optional<std::filesystem::path> find_exe_dir();

}  // namespace tolvaran
