#pragma once
// A mutex for critical sections that last well under a microsecond and are taken by a few
// threads at once. It tries for a short while before it sleeps: putting a thread to sleep and
// waking it costs far more than the section itself, most of all on a virtual machine.
#include <mutex>

#include "base/sync/spin_pause.h"

namespace tolvaran {

class BriefLock {
 public:
  void lock() {
    for (int attempt = 0; attempt < kAttemptsBeforeSleeping; ++attempt) {
      if (mutex_.try_lock()) return;
      spin_pause();
    }
    mutex_.lock();
  }
  void unlock() { mutex_.unlock(); }

 private:
  static constexpr int kAttemptsBeforeSleeping = 200;

  std::mutex mutex_;
};

}  // namespace tolvaran
