#pragma once
// LiveObjectInventory: the list of shared objects of one kind that still have a holder. The
// index keeps one for its segment records and each index reader one for its searcher
// generations, so the live ones can be listed and counted. Each tracked object holds the inventory,
// and releasing its last handle takes it out of the live count; its dead entry stays in the list
// until a later operation finds dead entries at least half of the list and compacts it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orvalin {

template <class T>
class LiveObjectInventory;

// A shared handle on one tracked value. Copies share the value; the last one to go releases it
// from its inventory.
template <class T>
class TrackedObject {
 public:
  const T& value() const { return record_->value; }
  const T* operator->() const { return &record_->value; }
  const T& operator*() const { return record_->value; }

 private:
  friend class LiveObjectInventory<T>;
  struct Record {
    Record(T v, std::shared_ptr<LiveObjectInventory<T>> i) : value(std::move(v)), inventory(std::move(i)) {}
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() { inventory->release(); }

    T value;
    std::shared_ptr<LiveObjectInventory<T>> inventory;
  };
  explicit TrackedObject(std::shared_ptr<const Record> record) : record_(std::move(record)) {}

  std::shared_ptr<const Record> record_;
};

template <class T>
class LiveObjectInventory : public std::enable_shared_from_this<LiveObjectInventory<T>> {
 public:
  static std::shared_ptr<LiveObjectInventory> create() {
    return std::shared_ptr<LiveObjectInventory>(new LiveObjectInventory());
  }

  TrackedObject<T> track(T value) {
    auto record = std::make_shared<const Record>(std::move(value), this->shared_from_this());
    {
      std::lock_guard lock(mutex_);
      compact();
      entries_.push_back(record);
      ++live_count_;
      ++change_counter_;
    }
    changed_.notify_all();
    return TrackedObject<T>(std::move(record));
  }

  // New handles on the live objects, in entry order. An object whose last handle is being
  // released is left out.
  std::vector<TrackedObject<T>> list() {
    std::vector<TrackedObject<T>> live;
    {
      std::lock_guard lock(mutex_);
      compact();
      for (const auto& entry : entries_) {
        if (auto record = entry.lock()) live.push_back(TrackedObject<T>(std::move(record)));
      }
    }
    // The handles are released, if at all, after the lock is given up.
    return live;
  }

  std::uint64_t live_count() const {
    std::lock_guard lock(mutex_);
    return live_count_;
  }
  // Entries kept, dead ones included until a compaction drops them.
  std::size_t entry_count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  // Blocks until `done` holds for the live count; it is checked after every change.
  void wait_until(const std::function<bool(std::uint64_t live_count)>& done) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done(live_count_); });
  }
  // Raised by one whenever an object is tracked or released.
  std::uint32_t change_counter() const {
    std::lock_guard lock(mutex_);
    return change_counter_;
  }

 private:
  using Record = typename TrackedObject<T>::Record;
  friend Record;

  LiveObjectInventory() = default;

  void release() {
    {
      std::lock_guard lock(mutex_);
      compact();
      --live_count_;
      ++change_counter_;
    }
    changed_.notify_all();
  }

  // Drops dead entries once they are at least half of the list; order is not kept. Called
  // under the lock.
  void compact() {
    if (entries_.empty() || entries_.size() < 2 * live_count_) return;
    for (std::size_t i = 0; i < entries_.size();) {
      if (entries_[i].expired()) {
        entries_[i] = std::move(entries_.back());
        entries_.pop_back();
      } else {
        ++i;
      }
    }
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::weak_ptr<const Record>> entries_;
  std::uint64_t live_count_ = 0;
  std::uint32_t change_counter_ = 0;
};

}  // namespace orvalin
