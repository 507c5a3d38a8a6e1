/*
 * Asks the kernel for a socket's TCP_INFO record and picks two fields from it, counting the
 * requests in a process-wide atomic.
 */
#include "base/platform/socket_delivery.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstddef>

namespace tolvaran {

namespace {
// Relaxed order is enough, as the count guards no other data.
std::atomic<std::uint64_t> queries{0};
}  // namespace

std::uint64_t socket_delivery_queries() { return queries.load(std::memory_order_relaxed); }

std::optional<SocketDelivery> socket_delivery(int fd) {
  // Counted before the call, so failed queries count too.
  queries.fetch_add(1, std::memory_order_relaxed);
  tcp_info info{};
  socklen_t length = sizeof(info);
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // Older kernels fill a shorter record, without the peer's window.
  if (length < offsetof(tcp_info, tcpi_snd_wnd) + sizeof(info.tcpi_snd_wnd)) return std::nullopt;
  return SocketDelivery{.acknowledged = info.tcpi_bytes_acked, .peer_window = info.tcpi_snd_wnd};
}

}  // namespace tolvaran
