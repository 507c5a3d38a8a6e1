/*
 * Trims the glibc heap; with other C libraries it does nothing.
 */
#include "base/platform/free_memory.h"

#include <malloc.h>

namespace tolvaran {

void give_free_memory_back() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace tolvaran
