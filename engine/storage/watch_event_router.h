#pragma once
// Watch callbacks: a directory calls every registered callback when its index's meta file
// changes. The router keeps the callbacks as weak references; a registration lasts as long as
// the WatchHandle that `subscribe_watch_callback` gave.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/storage/engine_error.h"

namespace orvalin {

using WatchCallback = std::function<void()>;

class WatchHandle {
 public:
  WatchHandle() = default;  // registers nothing, and is never called back
  explicit WatchHandle(std::shared_ptr<const WatchCallback> callback) : callback_(std::move(callback)) {}

 private:
  std::shared_ptr<const WatchCallback> callback_;
};

// The receiving side of a broadcast: success once every callback of the pass has run, or the
// SystemError "One of the callback panicked." when one of them failed.
class BroadcastResult {
 public:
  EngineResult<void> wait();

  struct Channel;  // defined where the router sends

 private:
  friend class WatchEventRouter;
  std::shared_ptr<Channel> channel_;
};

class WatchEventRouter {
 public:
  WatchHandle subscribe_watch_callback(WatchCallback callback);
  // Runs every live callback once, in order, on a thread of its own; dead registrations are
  // dropped on the way.
  BroadcastResult broadcast_watch_event();

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<const WatchCallback>> callbacks_;
};

}  // namespace orvalin
