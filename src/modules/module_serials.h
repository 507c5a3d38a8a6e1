#pragma once
// Serials name open modules in the caches that each thread keeps (decompression contexts,
// recent blocks). A serial is never reused, so what a cache holds under the serial of a module
// that is gone can never be asked for again: the cache lets it go once it sees the closing.
#include <cstdint>
#include <vector>

namespace tolvaran {

// A new serial (1, 2, 3, ... over the life of the process), open until closed.
std::uint64_t open_module_serial();
void close_module_serial(std::uint64_t serial);

// One thread's view of which modules are gone, for a cache of that thread.
class ModuleClosings {
 public:
  // True when a module was closed since the last look (for the first look: since the process
  // began); is_open() then answers for the modules open at this look. One atomic load when
  // nothing changed.
  bool changed();
  // Whether `serial` was open at the last look that returned true. A serial opened after that
  // look reads as closed, so ask only about serials of entries made before it.
  bool is_open(std::uint64_t serial) const;

 private:
  std::uint64_t closings_seen_ = 0;
  std::vector<std::uint64_t> open_;  // increasing
};

}  // namespace tolvaran
