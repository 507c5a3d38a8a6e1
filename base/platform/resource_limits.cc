/*
 * Reads and raises the process's RLIMIT_NOFILE limit. Raising takes its target from the hard limit
 * or the kernel's ceiling, changes only the soft value, and reads the pair back so that the caller
 * gets what the kernel now holds.
 */
#include "base/platform/resource_limits.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <fmt/format.h>

namespace tolvaran {

namespace {

std::uint64_t as_count(rlim_t value) {
  return value == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(value);
}

// The most descriptors one process may ever have (Linux: fs.nr_open); setrlimit refuses more.
rlim_t kernel_ceiling() {
  // A file that is missing or does not parse leaves the ceiling at 0, and the fallback 1u << 20 =
  // 1048576 is used.
  std::ifstream in("/proc/sys/fs/nr_open");
  unsigned long long ceiling = 0;
  if (in >> ceiling && ceiling > 0) return static_cast<rlim_t>(ceiling);
  return 1u << 20;
}

}  // namespace

Result<OpenFileLimit> open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail(fmt::format("The open-file limit could not be read: {} (os error {}).", std::strerror(errno), errno));
  return OpenFileLimit{.soft = as_count(limit.rlim_cur), .hard = as_count(limit.rlim_max)};
}

Result<OpenFileLimit> raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail(fmt::format("The open-file limit could not be read: {} (os error {}).", std::strerror(errno), errno));
  const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kernel_ceiling() : limit.rlim_max;
  // With soft 4096 and hard 4096 this returns without calling setrlimit; soft 1024 goes on to be
  // raised.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return open_file_limit();
  limit.rlim_cur = wanted;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail(fmt::format("The open-file limit could not be raised to {}: {} (os error {}).",
                            static_cast<unsigned long long>(wanted), std::strerror(errno), errno));
  return open_file_limit();
}

}  // namespace tolvaran
