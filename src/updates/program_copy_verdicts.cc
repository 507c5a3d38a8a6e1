#include "src/updates/program_copy_verdicts.h"

#include <exception>
#include <new>
#include <utility>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "src/shell/program_signature.h"

namespace tolvaran {
namespace {

std::unexpected<Error> not_checked(const std::filesystem::path& path, std::string_view why) {
  return fail(fmt::format("{} could not be checked: {}", utf8_lossy(path.filename().string()), why));
}

// The check's verdict, or its failure as a value: the callers waiting for this hash are
// answered either way.
Result<bool> checked(const ProgramCopyVerdicts::Check& check, const ProgramFile& file, std::string_view version,
                     std::string_view signature_text, const std::filesystem::path& path) {
  const auto failed = [&](std::string_view why) { return not_checked(path, why); };
  try {
    // A copy changed while it was hashed is refused as it was opened; the next call opens it as
    // it is now, and hashes that.
    return check(file, version, signature_text) && file.unchanged_since_open();
  } catch (const std::bad_alloc&) {
    return failed("there was not enough memory");
  } catch (const std::exception& error) {
    return failed(error.what());
  } catch (...) {
    return failed("an unknown exception");
  }
}

// Hands the hash's outcome to the callers waiting for it, whatever happens: when its copy
// cannot be made, they get that failure as an exception in its place, never a broken promise.
void answer_waiters(std::promise<Result<bool>>& hashed, const Result<bool>& verified) noexcept {
  try {
    hashed.set_value(verified);
    return;
  } catch (...) {
  }
  try {
    hashed.set_exception(std::current_exception());
  } catch (...) {  // already satisfied
  }
}

}  // namespace

ProgramCopyVerdicts::ProgramCopyVerdicts()
    : check_([](const ProgramFile& file, std::string_view version, std::string_view signature_text) {
        return verify_program_signature_v2(file, version, signature_text);
      }) {}

Result<std::optional<std::filesystem::path>> ProgramCopyVerdicts::verified_copy(const std::filesystem::path& folder,
                                                                                std::string_view version) const {
  auto candidate = open_program_copy(folder, version);
  if (!candidate) return std::nullopt;
  CopyState state{candidate->path, std::string(version), std::move(candidate->signature_text),
                  candidate->file.identity()};
  const auto answer = [&](const Result<bool>& verified) -> Result<std::optional<std::filesystem::path>> {
    if (!verified) return std::unexpected(verified.error());
    return *verified ? std::optional(state.path) : std::nullopt;
  };

  std::promise<Result<bool>> hashed;
  std::shared_future<Result<bool>> under_way;
  std::uint64_t number = 0;
  {
    std::lock_guard guard(lock_);
    if (last_ && last_->state == state) return answer(last_->verified);
    if (hashing_ && hashing_->state == state) {
      under_way = hashing_->verified;
      ++callers_waiting_;
    } else {
      number = ++hashes_started_;
      hashing_ = Hashing{state, hashed.get_future().share(), number};
    }
  }
  if (under_way.valid()) {
    try {
      under_way.wait();
    } catch (...) {  // waiting takes nothing that can fail; the outcome is read below
    }
    {
      std::lock_guard guard(lock_);
      --callers_waiting_;
    }
    try {
      return answer(under_way.get());
    } catch (const std::bad_alloc&) {  // the hash's outcome could not be handed over
      return not_checked(state.path, "there was not enough memory");
    }
  }

  Result<bool> verified = checked(check_, candidate->file, version, state.signature_text, state.path);
  bool kept = true;
  {
    std::lock_guard guard(lock_);
    // First, since it cannot fail: whatever happens below, the next call hashes again rather
    // than wait for this hash.
    if (hashing_ && hashing_->number == number) hashing_.reset();
    // A hash that began later saw a newer copy: its verdict stays. A failed hash leaves none.
    if (verified && (!last_ || last_->hash_number < number)) {
      try {
        if (keeping_) keeping_();
        last_ = Verdict{state, *verified, number};
      } catch (const std::bad_alloc&) {
        kept = false;
      }
    }
  }
  if (!kept) {
    try {
      verified = not_checked(state.path, "there was not enough memory");
    } catch (const std::bad_alloc&) {  // not even for the failure: the verdict, though not kept
    }
  }
  answer_waiters(hashed, verified);
  return answer(verified);
}

std::size_t ProgramCopyVerdicts::callers_waiting() const {
  std::lock_guard guard(lock_);
  return callers_waiting_;
}

}  // namespace tolvaran
