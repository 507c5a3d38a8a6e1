/*
 * Reads the length from the front of a term's position bytes and splits what follows at that
 * point; a length equal to the bytes left passes and leaves positions empty.
 */
#include "engine/postings/position_reader.h"

#include <utility>

#include "engine/storage/vint.h"

namespace orvalin {

IoResult<PositionReader> open_position_reader(OwnedBytes positions_bytes) {
  const auto length = read_vint(positions_bytes);
  if (!length) return io_failure(length.error());
  if (*length > positions_bytes.len()) {
    return io_failure(IoError::invalid_data("Position widths run past the end of the positions"));
  }
  auto [bit_widths, positions] = positions_bytes.split(static_cast<std::size_t>(*length));
  return PositionReader{std::move(bit_widths), std::move(positions)};
}

}  // namespace orvalin
