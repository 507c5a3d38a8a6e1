#pragma once
// One short wait inside a spin loop: tells the processor that the thread is spinning, so that
// it saves power and lets the other thread of its core run.
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tolvaran {

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace tolvaran
