#pragma once
// Refusing a test's allocations. A test program that links refused_allocations.cc has the global
// allocation functions replaced, so that a test can refuse every allocation of its own thread
// past a count: an allocation inside a destructor that may not throw then ends the whole
// program, which fails the test.
#include <cstddef>

namespace tolvaran::testing {

// While it lives, this thread may allocate `allowed` more times; every allocation after that
// throws std::bad_alloc and is counted.
class RefusedAllocations {
 public:
  explicit RefusedAllocations(std::size_t allowed);
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;
  ~RefusedAllocations();

  std::size_t refused() const;
  std::size_t left() const;
};

// As many allocations as a test ever makes: counting under this limit refuses none.
inline constexpr std::size_t kPlentyOfAllocations = std::size_t{1} << 40;

}  // namespace tolvaran::testing
