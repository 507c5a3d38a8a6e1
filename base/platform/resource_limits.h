#pragma once
// The process's limit of open descriptors, which bounds how many connections it can hold.
#include <cstdint>

#include "base/error.h"

namespace tolvaran {

struct OpenFileLimit {
  std::uint64_t soft = 0;  // in force
  std::uint64_t hard = 0;  // the most the soft limit may be raised to; UINT64_MAX when unlimited
};

Result<OpenFileLimit> open_file_limit();

// Raises the soft limit to the hard one (to the kernel's ceiling when the hard limit is
// unlimited) and gives the limit now in force.
Result<OpenFileLimit> raise_open_file_limit();

}  // namespace tolvaran
