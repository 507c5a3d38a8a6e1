#include "base/platform/mapping_fault.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/text/printable_text.h"

namespace tolvaran {

namespace {

constexpr std::size_t kEntries = 1024;
constexpr std::size_t kPathBytes = 400;
constexpr std::size_t kTextBytes = 200;  // lead and tail each

// One mapped range. `sequence` is odd while the entry is being written: the handler reads an
// entry, then checks that the sequence did not move, so it never uses a half-written one.
struct Entry {
  std::atomic<bool> taken{false};
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> size{0};  // 0 while free
  std::atomic<std::size_t> path_length{0};
  std::array<std::atomic<char>, kPathBytes> path{};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<char>::is_always_lock_free);

std::array<Entry, kEntries> g_entries;

// Set once by install_mapping_fault_handler before the handler can run.
std::array<char, kTextBytes> g_lead{};
std::size_t g_lead_length = 0;
std::array<char, kTextBytes> g_tail{};
std::size_t g_tail_length = 0;
int g_exit_status = 1;
struct sigaction g_previous {};

std::size_t copy_text(std::array<char, kTextBytes>& to, std::string_view text) {
  const std::size_t length = std::min(text.size(), to.size());
  std::memcpy(to.data(), text.data(), length);
  return length;
}

// Copies the path of the entry holding `address` into `out`; gives its length, or nothing.
bool find_path(std::uintptr_t address, char* out, std::size_t& length) {
  for (Entry& entry : g_entries) {
    const std::uint32_t before = entry.sequence.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    // Acquire loads keep the final sequence check after them (no fences: the thread sanitizer
    // does not model them).
    const std::uintptr_t start = entry.start.load(std::memory_order_acquire);
    const std::size_t size = entry.size.load(std::memory_order_acquire);
    if (size == 0 || address < start || address - start >= size) continue;
    length = std::min(entry.path_length.load(std::memory_order_acquire), kPathBytes);
    for (std::size_t i = 0; i < length; ++i) out[i] = entry.path[i].load(std::memory_order_acquire);
    if (entry.sequence.load(std::memory_order_relaxed) == before) return true;
  }
  return false;
}

// Writes the line to standard error in one write that never waits: a standard error that
// nobody reads (a full pipe, a stopped terminal) must not keep the process from ending. The
// descriptor's flags are shared with every process that holds the same open file, so they are
// put back at once.
void write_last_line(const char* line, std::size_t size) {
  const int flags = ::fcntl(STDERR_FILENO, F_GETFL);
  if (flags < 0) return;
  const bool blocking = (flags & O_NONBLOCK) == 0;
  if (blocking && ::fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return;
  (void)!::write(STDERR_FILENO, line, size);
  if (blocking) ::fcntl(STDERR_FILENO, F_SETFL, flags);
}

// Only async-signal-safe calls from here on: no allocation, no locks, no formatting.
void on_bus_error(int, siginfo_t* info, void*) {
  const int saved_errno = errno;
  char line[2 * kTextBytes + kPathBytes];
  std::size_t path_length = 0;
  if (find_path(reinterpret_cast<std::uintptr_t>(info->si_addr), line + g_lead_length, path_length)) {
    std::memcpy(line, g_lead.data(), g_lead_length);
    std::memcpy(line + g_lead_length + path_length, g_tail.data(), g_tail_length);
    write_last_line(line, g_lead_length + path_length + g_tail_length);
    ::_exit(g_exit_status);
  }
  // Not a mapped file: a fault happens again under the handler that was there before; a signal
  // sent by a process is sent again.
  ::sigaction(SIGBUS, &g_previous, nullptr);
  if (info->si_code <= 0) ::raise(SIGBUS);
  errno = saved_errno;
}

}  // namespace

int remember_mapped_range(const void* start, std::size_t size, std::string_view path) {
  if (size == 0) return -1;
  // Cleaned here, since the handler can only copy bytes: a file name may hold control
  // characters that would drive the terminal the line is written to.
  const std::string shown = printable_text(path);
  path = shown;
  // A long path keeps its end, where the file's name is, from a character's first byte on.
  if (path.size() > kPathBytes) {
    path = path.substr(path.size() - kPathBytes);
    while (!path.empty() && (static_cast<unsigned char>(path.front()) & 0xC0) == 0x80) path.remove_prefix(1);
  }
  for (std::size_t i = 0; i < kEntries; ++i) {
    Entry& entry = g_entries[i];
    bool free = false;
    if (!entry.taken.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
    // Release stores: a reader that sees any of them sees the odd sequence before them.
    entry.sequence.fetch_add(1, std::memory_order_relaxed);
    entry.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
    entry.size.store(size, std::memory_order_release);
    entry.path_length.store(path.size(), std::memory_order_release);
    for (std::size_t j = 0; j < path.size(); ++j) entry.path[j].store(path[j], std::memory_order_release);
    entry.sequence.fetch_add(1, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void forget_mapped_range(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kEntries) return;
  Entry& entry = g_entries[static_cast<std::size_t>(index)];
  entry.sequence.fetch_add(1, std::memory_order_relaxed);
  entry.size.store(0, std::memory_order_release);
  entry.sequence.fetch_add(1, std::memory_order_release);
  entry.taken.store(false, std::memory_order_release);
}

Result<void> install_mapping_fault_handler(std::string_view lead, std::string_view tail, int exit_status) {
  g_lead_length = copy_text(g_lead, lead);
  g_tail_length = copy_text(g_tail, tail);
  g_exit_status = exit_status;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGBUS, &action, &g_previous) != 0)
    return fail(fmt::format("cannot watch for files cut short under the program: {}", system_error_text(errno)));
  return {};
}

}  // namespace tolvaran
