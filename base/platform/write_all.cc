/*
 * Two loops write a buffer to a descriptor, cutting from the front of the span what was taken
 * until it is empty. One may block and reports an error number; the other stops when there is no
 * room or a write fails, and reports only false.
 */
#include "base/platform/write_all.h"

#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace tolvaran::platform {

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

bool write_without_waiting(int fd, std::span<const std::uint8_t> bytes) {
  // Taken for a socket until send fails with ENOTSOCK, then poll and write serve the rest.
  bool socket = true;
  while (!bytes.empty()) {
    ssize_t n = -1;
    if (socket) {
      n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == ENOTSOCK) {
        socket = false;
        continue;
      }
    } else {
      pollfd room{.fd = fd, .events = POLLOUT, .revents = 0};
      const int ready = ::poll(&room, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready != 1 || (room.revents & POLLOUT) == 0) return false;
      // A larger write could block on a pipe despite POLLOUT.
      n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tolvaran::platform
