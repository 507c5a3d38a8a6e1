#include "engine/storage/watch_event_router.h"

#include <condition_variable>
#include <optional>
#include <thread>

#include "base/platform/os_files.h"

namespace orvalin {

// A one-shot channel: the sender delivers success once, or is dropped without sending.
struct BroadcastResult::Channel {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<bool> succeeded;

  void deliver(bool success) {
    {
      std::lock_guard lock(mutex);
      if (!succeeded) succeeded = success;
    }
    done.notify_all();
  }
};

namespace {

// The sending side; dropping it without sending tells the receiver that the pass failed.
class BroadcastSender {
 public:
  explicit BroadcastSender(std::shared_ptr<BroadcastResult::Channel> channel) : channel_(std::move(channel)) {}
  BroadcastSender(BroadcastSender&&) = default;
  BroadcastSender& operator=(BroadcastSender&&) = default;
  ~BroadcastSender() {
    if (channel_) channel_->deliver(false);
  }
  void send_success() { std::exchange(channel_, nullptr)->deliver(true); }

 private:
  std::shared_ptr<BroadcastResult::Channel> channel_;
};

}  // namespace

EngineResult<void> BroadcastResult::wait() {
  std::unique_lock lock(channel_->mutex);
  channel_->done.wait(lock, [this] { return channel_->succeeded.has_value(); });
  if (*channel_->succeeded) return {};
  return engine_failure(SystemError{"One of the callback panicked."});
}

WatchHandle WatchEventRouter::subscribe_watch_callback(WatchCallback callback) {
  auto shared = std::make_shared<const WatchCallback>(std::move(callback));
  std::lock_guard lock(mutex_);
  callbacks_.push_back(shared);
  return WatchHandle(std::move(shared));
}

BroadcastResult WatchEventRouter::broadcast_watch_event() {
  std::vector<std::shared_ptr<const WatchCallback>> live;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < callbacks_.size();) {
      if (auto callback = callbacks_[i].lock()) {
        live.push_back(std::move(callback));
        ++i;
      } else {
        // The last entry takes the dead one's place; this position is looked at again.
        callbacks_[i] = std::move(callbacks_.back());
        callbacks_.pop_back();
      }
    }
  }
  BroadcastResult result;
  result.channel_ = std::make_shared<BroadcastResult::Channel>();
  BroadcastSender sender(result.channel_);
  if (live.empty()) {
    sender.send_success();
    return result;
  }
  try {
    std::thread([callbacks = std::move(live), sender = std::move(sender)]() mutable {
      tolvaran::os::name_current_thread("watch-callbacks");
      try {
        for (auto& callback : callbacks) {
          (*callback)();
          callback.reset();
        }
      } catch (...) {
        return;  // the sender goes unsent: the waiter learns that the pass failed
      }
      sender.send_success();
    }).detach();
  } catch (const std::system_error&) {
    // The thread could not start; the sender was dropped with it and the waiter sees the failure.
  }
  return result;
}

}  // namespace orvalin
