/*
 * Walks length-prefixed blocks through one or more regions and exposes one payload at a time. Each
 * read takes the front of the current region, moving on to queued regions when it is used up, and
 * either points the payload straight at the region or decompresses it into a buffer reused from
 * block to block. The decompression context is shared by all readers on a thread.
 */
#include "engine/sstable/block_reader.h"

#include <algorithm>
#include <optional>

#include "base/compress/zstd.h"

namespace orvalin {
namespace {

IoError zstd_failure(std::string message) { return IoError::with_message(IoErrorKind::Other, std::move(message)); }

// One decompression context per thread, made on first use: a scan decompresses one block at a
// time, and a context is too costly to make per block.
IoResult<tolvaran::ZstdDecompressor*> thread_decompressor() {
  thread_local std::optional<tolvaran::ZstdDecompressor> decompressor;
  // If creation fails the slot stays empty, so the next call on this thread tries again.
  if (!decompressor) {
    auto created = tolvaran::ZstdDecompressor::create();
    if (!created) return io_failure(zstd_failure(created.error().message));
    decompressor.emplace(std::move(*created));
  }
  return &*decompressor;
}

}  // namespace

SSTableBlockReader::SSTableBlockReader(OwnedBytes region) : region_(std::move(region)) {}

SSTableBlockReader::SSTableBlockReader(std::vector<OwnedBytes> regions) : queue_(std::move(regions)) {}

IoResult<bool> read_sstable_block(SSTableBlockReader& reader) { return reader.read_next(); }

IoResult<bool> SSTableBlockReader::read_next() {
  // Cleared first, so an end or an error leaves an empty payload, and no old view is left when the
  // buffer is replaced.
  payload_ = {};
  offset_ = 0;
  while (region_.len() == 0) {
    if (next_in_queue_ == queue_.size()) return false;
    region_ = std::move(queue_[next_in_queue_++]);
  }
  const tolvaran::Bytes bytes = region_.as_slice();
  if (bytes.size() < kBlockLengthSize) return io_failure(IoError::unexpected_eof("failed to read block_len"));
  const std::uint32_t length = tolvaran::load_u32_le(bytes.data());
  if (length < 2) {
    region_.advance(kBlockLengthSize);
    return false;
  }
  const tolvaran::Bytes after_length = bytes.subspan(kBlockLengthSize);
  if (after_length.size() < length) return io_failure(IoError::unexpected_eof("failed to read block content"));
  const std::uint8_t flag = after_length[0];
  const tolvaran::Bytes data = after_length.subspan(1, length - 1);
  if (flag == kZstdBlockFlag) {
    auto decompressed = decompress(data);
    if (!decompressed) return io_failure(std::move(decompressed.error()));
    payload_ = *decompressed;
  } else {
    payload_ = data;
  }
  // Reached only on success: a cut or undecodable block stays at the front of the region. A length
  // of 6 covers the flag and 5 data bytes, so the region moves by 10.
  region_.advance(kBlockLengthSize + std::size_t{length});
  return true;
}

IoResult<tolvaran::Bytes> SSTableBlockReader::decompress(tolvaran::Bytes frame) {
  const auto stated = tolvaran::zstd_frame_content_size(frame);
  if (!stated) return io_failure(zstd_failure(stated.error().message));
  const std::uint64_t wanted = stated->value_or(kUnstatedBlockCapacity);
  // A claim above the limit is not allocated: the decompressor refuses the frame as too large
  // for the buffer there is.
  if (wanted <= kMaxBlockPayload && wanted > capacity_) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    capacity_ = static_cast<std::size_t>(wanted);
  }
  auto decompressor = thread_decompressor();
  if (!decompressor) return io_failure(std::move(decompressor.error()));
  const auto written = (*decompressor)->decompress_to(frame, {buffer_.get(), capacity_});
  if (!written) return io_failure(zstd_failure(written.error().message));
  // The view covers the bytes written, as the buffer may be larger from an earlier block.
  return tolvaran::Bytes(buffer_.get(), *written);
}

}  // namespace orvalin
