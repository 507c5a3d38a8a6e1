#pragma once
// Downloading one file the publisher lists into a new file on disk, holding the transfer to
// the listed size and reporting progress. What arrived is checked by the caller.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "src/updates/https_client.h"

namespace tolvaran {

inline constexpr std::uint64_t kMaxModuleDownloadBytes = 68'719'476'736;  // 64 GiB
inline constexpr std::uint64_t kMaxProgramDownloadBytes = 314'572'800;    // 300 MiB

// Called with the bytes received so far and the expected size (0 when unknown): at most every
// 250 ms while data arrives, and once at the end.
using DownloadProgress = std::function<void(std::uint64_t received, std::uint64_t expected)>;

// What a download may cost besides its size. A publisher that trickles bytes just inside the
// silence limit would otherwise keep a download "downloading" (and the restart refused) for ever.
struct DownloadLimits {
  // Connect within 10 seconds; at most 60 seconds without data.
  HttpsTimeouts timeouts{.connect = std::chrono::seconds(10), .overall = {}, .silence = std::chrono::seconds(60)};
  // The slowest transfer carried on: at least `minimum_bytes` in every `rate_window` from the
  // answer's head on. The slowest real link moves far more than 64 KiB a minute.
  std::chrono::milliseconds rate_window{60'000};
  std::uint64_t minimum_bytes = 65'536;
  // The most taken from a file the publisher lists no size for.
  std::uint64_t unlisted_cap = 1'073'741'824;  // 1 GiB
};

// Downloads `address` into `target`, which must not exist yet and is created only once the
// server's answer passed the size checks. Gives the bytes written, or a sentence for the user;
// on failure a partial target may remain for the caller to remove.
Result<std::uint64_t> download_file(std::string_view address, const std::filesystem::path& target,
                                    std::uint64_t listed_size, std::uint64_t maximum, const DownloadProgress& progress,
                                    const DownloadLimits& limits = {});

// "{stem}.{six random letters and digits}{suffix}" in `folder`: a name no other download uses.
std::filesystem::path unique_part_path(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view suffix);

}  // namespace tolvaran
