/*
 * Routes the replaced global new forms through one counter that belongs to the calling thread,
 * while memory comes from malloc and goes back with free. A RefusedAllocations object holds
 * nothing itself: it sets the thread's limit and clears the tally, and its destructor lifts the
 * limit. So use it on the thread that made it, one at a time.
 */
#include "tests/support/refused_allocations.h"

#include <cstdlib>
#include <new>
#include <optional>

namespace {

// How many more allocations this thread may make; none refused while empty.
thread_local std::optional<std::size_t> allocations_left;
thread_local std::size_t allocations_refused = 0;

void* allocate(std::size_t size) {
  // With a limit of 2, two calls succeed and bring the count to 0; the third is tallied and
  // throws.
  if (allocations_left) {
    if (*allocations_left == 0) {
      ++allocations_refused;
      throw std::bad_alloc();
    }
    --*allocations_left;
  }
  // malloc may return null for zero bytes, which would look like exhausted memory here, so one
  // byte is requested.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

// The forms that give null instead of throwing (a stable sort's buffer, say) are refused too.
void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace tolvaran::testing {

RefusedAllocations::RefusedAllocations(std::size_t allowed) {
  allocations_left = allowed;
  allocations_refused = 0;
}

RefusedAllocations::~RefusedAllocations() { allocations_left.reset(); }

std::size_t RefusedAllocations::refused() const { return allocations_refused; }

// The optional is filled from construction until destruction, which makes this dereference valid.
std::size_t RefusedAllocations::left() const { return *allocations_left; }

}  // namespace tolvaran::testing
