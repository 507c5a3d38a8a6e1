#include "src/modules/module_serials.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tolvaran {
namespace {

struct OpenSerials {
  std::mutex lock;
  std::vector<std::uint64_t> serials;  // increasing, since serials only grow
  std::uint64_t last = 0;
  std::atomic<std::uint64_t> closings{0};  // changed under the lock; read without it
};

// Never destroyed: a module held by a static object may close after other statics are gone.
OpenSerials& open_serials() {
  static OpenSerials* const registry = new OpenSerials;
  return *registry;
}

}  // namespace

std::uint64_t open_module_serial() {
  OpenSerials& registry = open_serials();
  std::lock_guard guard(registry.lock);
  registry.serials.push_back(++registry.last);
  return registry.last;
}

void close_module_serial(std::uint64_t serial) {
  OpenSerials& registry = open_serials();
  std::lock_guard guard(registry.lock);
  const auto found = std::lower_bound(registry.serials.begin(), registry.serials.end(), serial);
  if (found == registry.serials.end() || *found != serial) return;
  registry.serials.erase(found);
  registry.closings.fetch_add(1, std::memory_order_release);
}

bool ModuleClosings::changed() {
  OpenSerials& registry = open_serials();
  if (registry.closings.load(std::memory_order_acquire) == closings_seen_) return false;
  std::lock_guard guard(registry.lock);
  closings_seen_ = registry.closings.load(std::memory_order_relaxed);
  open_ = registry.serials;
  return true;
}

bool ModuleClosings::is_open(std::uint64_t serial) const {
  return std::binary_search(open_.begin(), open_.end(), serial);
}

}  // namespace tolvaran
