/*
 * Adds close-on-exec to an open descriptor, keeping its other flags.
 */
#include "base/platform/descriptors.h"

#include <fcntl.h>

namespace tolvaran {

void keep_out_of_child_processes(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  // F_GETFD gives -1 for a bad descriptor; nothing is set then.
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace tolvaran
