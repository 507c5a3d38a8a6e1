#pragma once
// Writing a whole buffer to a descriptor, inside base/platform.
#include <cstdint>
#include <span>

namespace tolvaran::platform {

// Writes every byte, resuming after short and interrupted writes. A write that stores nothing
// fails with EIO: the device is not taking data, and trying again would loop for ever.
// Returns 0, or the system's error number.
int write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace tolvaran::platform
