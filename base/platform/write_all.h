#pragma once
// Writing a whole buffer to a descriptor, inside base/platform.
#include <cstdint>
#include <span>

namespace tolvaran::platform {

// Writes every byte, resuming after short and interrupted writes. A write that stores nothing
// fails with EIO: the device is not taking data, and trying again would loop for ever.
// Returns 0, or the system's error number.
int write_all(int fd, std::span<const std::uint8_t> bytes);

// Writes what the descriptor takes at once and never waits: a socket is written with
// MSG_DONTWAIT, anything else in pieces of at most PIPE_BUF bytes (which a pipe takes whole or
// not at all), each only when poll() reports room. True when every byte was written; the rest
// is lost, as on a console that nobody reads.
bool write_without_waiting(int fd, std::span<const std::uint8_t> bytes);

}  // namespace tolvaran::platform
