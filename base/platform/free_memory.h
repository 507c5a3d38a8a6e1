#pragma once
// Memory that the allocator keeps after the program has freed it.

namespace tolvaran {

// Asks the allocator to hand the free memory it keeps back to the system, so that the process
// shrinks again after a burst (many connections' buffers freed at once). Takes a moment on a
// large heap: call it after much was freed, not on every free.
void give_free_memory_back();

}  // namespace tolvaran
