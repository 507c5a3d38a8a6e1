#pragma once
// A fixed set of named threads that run queued jobs in the order they were queued. The
// threads end when the pool is released, after the jobs already queued. An exception that
// leaves a job is dropped: the worker goes on with the next job.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvaran {

class WorkerPool {
 public:
  // `threads` threads named `name_prefix` followed by their number from 0 ("search-0", ...),
  // each named before this returns; none when a thread cannot be started (the ones already
  // started are ended).
  static std::unique_ptr<WorkerPool> start(std::size_t threads, const std::string& name_prefix);

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  std::size_t size() const { return threads_.size(); }
  // Whether the calling thread is one of this pool's workers.
  bool runs_on_current_thread() const;
  void submit(std::function<void()> job);

 private:
  WorkerPool() = default;
  void work(std::string name);
  void stop();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::size_t named_ = 0;  // threads that have taken their name
  std::vector<std::thread> threads_;
};

}  // namespace tolvaran
