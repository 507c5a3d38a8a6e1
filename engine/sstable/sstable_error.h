#pragma once
// The SSTable reader's failures, as I/O errors with the engine's messages.
#include <cstdint>
#include <string>

#include "engine/storage/io_error.h"

namespace orvalin {

// Damaged dictionary bytes: a bad index, a key entry or number running past its block, a value
// section that does not match its keys.
inline IoError sstable_corruption() { return IoError::invalid_data("SSTable corruption"); }

inline std::unexpected<IoError> sstable_corruption_failure() { return io_failure(sstable_corruption()); }

}  // namespace orvalin
