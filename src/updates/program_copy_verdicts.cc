#include "src/updates/program_copy_verdicts.h"

#include <utility>

#include "src/shell/program_signature.h"

namespace tolvaran {

ProgramCopyVerdicts::ProgramCopyVerdicts()
    : check_([](const ProgramFile& file, std::string_view version, std::string_view signature_text) {
        return verify_program_signature_v2(file, version, signature_text);
      }) {}

std::optional<std::filesystem::path> ProgramCopyVerdicts::verified_copy(const std::filesystem::path& folder,
                                                                        std::string_view version) const {
  auto candidate = open_program_copy(folder, version);
  if (!candidate) return std::nullopt;
  std::lock_guard guard(lock_);
  const bool known = last_ && last_->path == candidate->path && last_->version == version &&
                     last_->signature_text == candidate->signature_text &&
                     last_->identity == candidate->file.identity();
  if (!known) {
    const bool verified = check_(candidate->file, version, candidate->signature_text);
    // A file changed while it was hashed gets no verdict; the next call sees its new identity.
    if (!candidate->file.unchanged_since_open()) {
      last_.reset();
      return std::nullopt;
    }
    last_ = Verdict{candidate->path, std::string(version), std::move(candidate->signature_text),
                    candidate->file.identity(), verified};
  }
  if (!last_->verified) return std::nullopt;
  return last_->path;
}

}  // namespace tolvaran
