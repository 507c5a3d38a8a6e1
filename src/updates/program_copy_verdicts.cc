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
  CopyState state{candidate->path, std::string(version), std::move(candidate->signature_text),
                  candidate->file.identity()};
  const auto answer = [&](bool verified) { return verified ? std::optional(state.path) : std::nullopt; };

  std::promise<bool> hashed;
  std::shared_future<bool> under_way;
  std::uint64_t number = 0;
  {
    std::lock_guard guard(lock_);
    if (last_ && last_->state == state) return answer(last_->verified);
    if (hashing_ && hashing_->state == state) {
      under_way = hashing_->verified;
    } else {
      number = ++hashes_started_;
      hashing_ = Hashing{state, hashed.get_future().share(), number};
    }
  }
  if (under_way.valid()) return answer(under_way.get());

  // A copy changed while it was hashed is refused as it was opened; the next call opens it as
  // it is now, and hashes that.
  const bool verified = check_(candidate->file, version, state.signature_text) && candidate->file.unchanged_since_open();
  {
    std::lock_guard guard(lock_);
    // A hash that began later saw a newer copy: its verdict stays.
    if (!last_ || last_->hash_number < number) last_ = Verdict{state, verified, number};
    if (hashing_ && hashing_->number == number) hashing_.reset();
  }
  hashed.set_value(verified);
  return answer(verified);
}

}  // namespace tolvaran
