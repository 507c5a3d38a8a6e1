#include "src/search/worker_pool.h"

#include <system_error>
#include <utility>

#include "base/platform/os_files.h"

namespace tolvaran {
namespace {

thread_local const WorkerPool* current_pool = nullptr;

}  // namespace

std::unique_ptr<WorkerPool> WorkerPool::start(std::size_t threads, const std::string& name_prefix) {
  std::unique_ptr<WorkerPool> pool(new WorkerPool());
  pool->threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    // std::thread reports a thread that cannot be started by throwing; it stops here.
    try {
      pool->threads_.emplace_back(&WorkerPool::work, pool.get(), name_prefix + std::to_string(i));
    } catch (const std::system_error&) {
      return nullptr;  // the destructor ends the threads already started
    }
  }
  std::unique_lock guard(pool->lock_);
  pool->wake_.wait(guard, [&] { return pool->named_ == threads; });
  return pool;
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

bool WorkerPool::runs_on_current_thread() const { return current_pool == this; }

void WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work(std::string name) {
  os::name_current_thread(name);
  current_pool = this;
  {
    std::lock_guard guard(lock_);
    ++named_;
  }
  wake_.notify_all();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A job that throws ends itself, never the worker and with it the program; jobs that
    // report a result catch their own failures first (see search_module).
    try {
      job();
    } catch (...) {
    }
  }
}

}  // namespace tolvaran
