#pragma once
// Downloading one file the publisher lists into a new file on disk, holding the transfer to
// the listed size and reporting progress. What arrived is checked by the caller.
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

// Connect within 10 seconds; at most 60 seconds without data; no limit on the whole.
HttpsTimeouts download_timeouts();

// Downloads `address` into `target`, which must not exist yet and is created only once the
// server's answer passed the size checks. Gives the bytes written, or a sentence for the user;
// on failure a partial target may remain for the caller to remove.
Result<std::uint64_t> download_file(std::string_view address, const std::filesystem::path& target,
                                    std::uint64_t listed_size, std::uint64_t maximum, const DownloadProgress& progress,
                                    const HttpsTimeouts& timeouts = download_timeouts());

// "{stem}.{six random letters and digits}{suffix}" in `folder`: a name no other download uses.
std::filesystem::path unique_part_path(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view suffix);

}  // namespace tolvaran
