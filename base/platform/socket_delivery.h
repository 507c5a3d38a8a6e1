#pragma once
// What a connected TCP socket has delivered, as the kernel counts it: unlike what the program
// has written into the socket, this moves only when the peer takes bytes.
#include <cstdint>
#include <optional>

namespace tolvaran {

struct SocketDelivery {
  std::uint64_t acknowledged = 0;  // bytes the peer has acknowledged since the connection began
  std::uint32_t peer_window = 0;   // the receive window the peer last announced, in bytes
};

// None when the descriptor is not a TCP socket or the kernel does not report both counts.
std::optional<SocketDelivery> socket_delivery(int fd);

// How many times this process has asked the kernel through socket_delivery: a cost that
// callers bound, and that their tests can see.
std::uint64_t socket_delivery_queries();

}  // namespace tolvaran
