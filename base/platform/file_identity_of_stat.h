#pragma once
// The identity in a stat record, for the platform files that hold one.
#include <sys/stat.h>

#include "base/platform/file_identity.h"

namespace tolvaran {

inline FileIdentity identity_of(const struct stat& info) {
  return {.device = static_cast<std::uint64_t>(info.st_dev),
          .inode = static_cast<std::uint64_t>(info.st_ino),
          .size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size),
          .modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace tolvaran
