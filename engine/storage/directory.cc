/*
 * Derives whole-file slices from get_file_handle, whose errors pass through unchanged, and builds
 * the shared meta lock record on first use.
 */
#include "engine/storage/directory.h"

namespace orvalin {

OpenReadResult<FileSlice> Directory::open_read(const Path& path) const {
  auto handle = get_file_handle(path);
  if (!handle) return std::unexpected(std::move(handle.error()));
  return FileSlice(std::move(*handle));
}

const LockSpec& make_meta_lock() {
  static const LockSpec lock{".orvalin-meta.lock", true};
  return lock;
}

}  // namespace orvalin
