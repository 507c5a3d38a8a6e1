#pragma once
// The positions of a term: a VInt length L, then L bytes of bit widths, then the packed
// positions. The term scorer keeps the reader; nothing here decodes positions.
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

struct PositionReader {
  OwnedBytes bit_widths;  // the first L bytes after the length
  OwnedBytes positions;   // the rest
};

// Errors (invalid data): a cut length ("Reach end of buffer while reading VInt"), or a length
// beyond the bytes after it.
IoResult<PositionReader> open_position_reader(OwnedBytes positions_bytes);

}  // namespace orvalin
