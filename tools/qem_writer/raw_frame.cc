#include "tools/qem_writer/raw_frame.h"

#include <algorithm>

#include "tools/qem_writer/byte_writer.h"

namespace tolvaran::writer {
namespace {

constexpr std::uint32_t kFrameMagic = 0xFD2FB528;
constexpr std::size_t kMaxBlockSize = 128 * 1024;
constexpr std::uint8_t kSingleSegment = 0x20;

// The frame header descriptor's content-size flag (bits 6-7) and the field it selects. In a
// single-segment frame flag 0 is a 1-byte size, flag 1 a 2-byte size stored less 256.
void append_frame_header(ByteVector& out, std::uint64_t size) {
  append_u32_le(out, kFrameMagic);
  if (size < 256) {
    out.push_back(kSingleSegment);
    out.push_back(static_cast<std::uint8_t>(size));
  } else if (size < 65536 + 256) {
    out.push_back(kSingleSegment | 0x40);
    append_u16_le(out, static_cast<std::uint16_t>(size - 256));
  } else if (size <= 0xFFFFFFFFu) {
    out.push_back(kSingleSegment | 0x80);
    append_u32_le(out, static_cast<std::uint32_t>(size));
  } else {
    out.push_back(kSingleSegment | 0xC0);
    append_u64_le(out, size);
  }
}

}  // namespace

std::vector<std::uint8_t> zstd_raw_frame(Bytes content) {
  ByteVector out;
  out.reserve(content.size() + 14 + 3 * (content.size() / kMaxBlockSize + 1));
  append_frame_header(out, content.size());
  std::size_t done = 0;
  do {
    const std::size_t size = std::min(kMaxBlockSize, content.size() - done);
    const bool last = done + size == content.size();
    // Block header: bit 0 last block, bits 1-2 block type (0: raw), bits 3-23 the size.
    append_le(out, (static_cast<std::uint32_t>(size) << 3) | (last ? 1u : 0u), 3);
    append_bytes(out, content.subspan(done, size));
    done += size;
  } while (done < content.size());
  return out;
}

}  // namespace tolvaran::writer
