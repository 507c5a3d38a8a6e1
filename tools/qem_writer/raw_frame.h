#pragma once
// A zstd frame of raw (stored) blocks: a legal frame that every zstd decoder reads, and that
// costs a copy to decode where a compressed frame costs entropy decoding and match copying.
#include <cstdint>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace tolvaran::writer {

// The frame states its content size in a single-segment header and carries no checksum and no
// dictionary id, so a decoder bound to a dictionary reads it too. Blocks hold at most 128 KiB.
std::vector<std::uint8_t> zstd_raw_frame(Bytes content);

}  // namespace tolvaran::writer
