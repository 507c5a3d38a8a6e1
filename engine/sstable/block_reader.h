#pragma once
// Reading the blocks of an SSTable one after another. A block is
//
//   length L (u32) | compression flag (1 byte, when L >= 2) | L - 1 bytes of data
//
// A length below 2 ends the sequence. Flag 1 means the data is one zstd frame whose content
// is the block's payload; any other flag means the data is the payload.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

inline constexpr std::size_t kBlockLengthSize = 4;
inline constexpr std::uint8_t kZstdBlockFlag = 1;
// The room given to a frame that does not state its decompressed size.
inline constexpr std::size_t kUnstatedBlockCapacity = 1 << 20;
// No compressed block may claim more room than this: far above any block that a writer cuts
// (a few KiB, or one very long key), and low enough that a damaged size field in a small file
// cannot make the reader allocate without bound.
inline constexpr std::size_t kMaxBlockPayload = std::size_t{64} << 20;

// Lives for one scan: moves forward through its regions and holds one payload at a time.
class SSTableBlockReader {
 public:
  explicit SSTableBlockReader(OwnedBytes region);
  // The regions are read in turn, the empty ones skipped.
  explicit SSTableBlockReader(std::vector<OwnedBytes> regions);

  // The current block's payload: valid until the next read_sstable_block.
  tolvaran::Bytes payload() const { return payload_; }
  // The read offset inside the payload, for decoders that take the payload piece by piece.
  std::size_t offset() const { return offset_; }
  void set_offset(std::size_t offset) { offset_ = offset; }
  tolvaran::Bytes remaining() const { return payload_.subspan(offset_); }

 private:
  friend IoResult<bool> read_sstable_block(SSTableBlockReader& reader);
  IoResult<bool> read_next();
  IoResult<tolvaran::Bytes> decompress(tolvaran::Bytes frame);

  OwnedBytes region_;
  std::vector<OwnedBytes> queue_;  // further regions, taken from the front
  std::size_t next_in_queue_ = 0;
  // Decompressed payloads; grows only. Plain payloads are read in place from the region.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  tolvaran::Bytes payload_;
  std::size_t offset_ = 0;
};

// Loads the next block's payload: true when there is one, false at the end of the blocks.
// Errors: "failed to read block_len" and "failed to read block content" (unexpected end of
// data) for a cut block, and zstd's error name (kind other) for a frame that does not
// decompress into its bounded buffer.
IoResult<bool> read_sstable_block(SSTableBlockReader& reader);

}  // namespace orvalin
