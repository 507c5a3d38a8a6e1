/*
 * Streams one file to disk while holding it to a size limit and a minimum speed. download_file
 * checks the address and runs https_get with a FileReceiver, whose on_head settles the limits and
 * creates the file before on_body writes each piece; a false answer from either ends the transfer
 * and leaves its sentence in `failure`. The file is closed before the result is decided, and the
 * receiver's own sentence comes before the transfer outcome, which comes before a failed close.
 */
#include "src/updates/file_download.h"

#include <chrono>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include <fmt/format.h>

#include "base/platform/new_file.h"
#include "base/text/ascii.h"
#include "src/updates/update_rules.h"

namespace tolvaran {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// An optional '+' and decimal digits that fit in 64 bits; 0 counts as no length.
std::optional<std::uint64_t> parse_content_length(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap. After 1844674407370955161 a digit 5
    // still fits and gives the 64-bit maximum, while a 6 lowers the bound to 1844674407370955160
    // and is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

constexpr std::string_view kTooSlow =
    "The download is too slow to finish (the server sends almost nothing). Try again later.";

// "1 GiB", "300 MiB" or "1000 bytes": the largest unit that divides the size.
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  // GiB is tried first because every whole GiB is also a whole number of MiB; 1536 MiB is no whole
  // GiB and stays "1536 MiB". Zero divides by everything, so it is kept out and reads "0 bytes".
  if (bytes != 0 && bytes % (1024 * kMiB) == 0) return fmt::format("{} GiB", bytes / (1024 * kMiB));
  if (bytes != 0 && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

class FileReceiver : public HttpsReceiver {
 public:
  // The path, the callback and the limits are held by reference and must outlive the receiver.
  FileReceiver(const std::filesystem::path& target, std::uint64_t listed_size, std::uint64_t maximum,
               const DownloadProgress& progress, const DownloadLimits& limits)
      : target_(target), listed_size_(listed_size), maximum_(maximum), progress_(progress), limits_(limits) {}

  bool on_head(const HttpsHead& head) override {
    got_head = true;
    if (head.status == 404) return stop("The file is not on the server (HTTP 404).");
    if (head.status >= 400) return stop(fmt::format("The server answered with an error (HTTP {}).", head.status));
    // A missing header and an unreadable one are treated alike: the length is unknown, and the
    // listed size stands in for it below.
    const std::optional<std::uint64_t> length =
        head.content_length ? parse_content_length(*head.content_length) : std::nullopt;
    if (length && listed_size_ != 0 && *length != listed_size_)
      return stop("The file on the server is not the size the publisher lists. It may still be uploading; try again later.");
    expected = length.value_or(listed_size_);
    // A listed size above the maximum does not raise the limit. Listed 500 with maximum 300 gives
    // limit 300 and expected 500, so the answer is refused before a file is created.
    limit_ = listed_size_ != 0 && listed_size_ <= maximum_ ? listed_size_ : maximum_;
    // The cap matters only where it is tighter than the maximum: a 1 GiB cap under a 300 MiB
    // maximum changes nothing, and over_limit_ stays empty.
    if (listed_size_ == 0 && limits_.unlisted_cap < limit_) {
      limit_ = limits_.unlisted_cap;
      over_limit_ = fmt::format("The publisher lists no size for this file, and it is larger than {}, the most taken "
                                "without one.",
                                size_text(limit_));
    }
    // An unknown size is 0 and passes here; on_body then enforces the limit by counting.
    if (expected > limit_) return stop(over_limit_.empty() ? std::string("The file is too large.") : over_limit_);
    auto created = NewFile::create(target_);
    if (!created) return stop(fmt::format("The file could not be written in the folder ({}).", created.error().message));
    file_.emplace(std::move(*created));
    // Both clocks start at the head, so time spent connecting or following redirects does not
    // count against the rate.
    last_report_ = window_start_ = Clock::now();
    return true;
  }

  bool on_body(std::span<const std::uint8_t> piece) override {
    // file_ is set here because https_get passes on a body only after on_head has answered true.
    const auto written = file_->write_all(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
    if (!written) return stop(fmt::format("The file could not be written (disk full?): {}.", written.error().message));
    received += piece.size();
    // The count is checked after the write, so a refused file can hold up to one piece more than
    // the limit.
    if (received > limit_)
      return stop(over_limit_.empty() ? std::string("The file is larger than the publisher lists.") : over_limit_);
    const Clock::time_point now = Clock::now();
    // The silence limit bounds the wait for each piece, so a check at every piece is timely.
    if (now - window_start_ >= limits_.rate_window) {
      if (received - window_bytes_ < limits_.minimum_bytes) return stop(std::string(kTooSlow));
      window_start_ = now;
      window_bytes_ = received;
    }
    if (now - last_report_ >= kProgressInterval) {
      progress_(received, expected);
      last_report_ = now;
    }
    return true;
  }

  // Closes the file; a failure the system reports only now is a write failure.
  std::optional<std::string> finish() {
    if (!file_) return std::nullopt;
    const auto closed = file_->close();
    file_.reset();
    if (!closed) return fmt::format("The file could not be written (disk full?): {}.", closed.error().message);
    return std::nullopt;
  }

  bool got_head = false;
  std::uint64_t expected = 0;
  std::uint64_t received = 0;
  std::optional<std::string> failure;

 private:
  bool stop(std::string text) {
    failure = std::move(text);
    return false;
  }

  const std::filesystem::path& target_;
  std::uint64_t listed_size_;
  std::uint64_t maximum_;
  std::uint64_t limit_ = 0;
  const DownloadProgress& progress_;
  const DownloadLimits& limits_;
  std::string over_limit_;  // the refusal past the unlisted cap; empty when it does not bind
  std::optional<NewFile> file_;
  Clock::time_point last_report_;
  Clock::time_point window_start_;
  std::uint64_t window_bytes_ = 0;
};

}  // namespace

Result<std::uint64_t> download_file(std::string_view address, const std::filesystem::path& target,
                                    std::uint64_t listed_size, std::uint64_t maximum, const DownloadProgress& progress,
                                    const DownloadLimits& limits) {
  if (!is_allowed_download_url(address)) return fail("The download address is not a secure (https) address.");
  // The dereference below relies on the check above, which must accept no address that
  // is_valid_update_address rejects.
  const std::optional<std::string> trimmed = is_valid_update_address(address);
  FileReceiver receiver(target, listed_size, maximum, progress, limits);
  const HttpsOutcome outcome = https_get(*trimmed, limits.timeouts, receiver);
  // Closed before any return, so the handle is released on failures too.
  const std::optional<std::string> close_failure = receiver.finish();
  if (receiver.failure) return fail(*receiver.failure);
  switch (outcome) {
    case HttpsOutcome::kNoResponse: return fail("The server could not be reached (offline?).");
    case HttpsOutcome::kReadFailed: return fail("The download was interrupted.");
    case HttpsOutcome::kStopped: return fail("The download was interrupted.");
    // An early end is left to the byte count below: 600 of 1000 expected bytes is reported as cut
    // short.
    case HttpsOutcome::kEndedEarly:
    case HttpsOutcome::kComplete: break;
  }
  if (close_failure) return fail(*close_failure);
  // Sent whatever the interval, and before the length check, so a short download also reports its
  // last count.
  progress(receiver.received, receiver.expected);
  if (receiver.expected != 0 && receiver.received != receiver.expected) return fail("The download was cut short. Try again.");
  return receiver.received;
}

std::filesystem::path unique_part_path(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view suffix) {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, so concurrent callers need no lock. Six picks from 36 characters
  // give about 2.2 billion names for each stem and suffix.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string name(stem);
  name += '.';
  for (int i = 0; i < 6; ++i) name += kAlphabet[pick(generator)];
  name += suffix;
  return folder / name;
}

}  // namespace tolvaran
