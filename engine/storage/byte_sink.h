#pragma once
// ByteSink, the write sink under every written index file, whose last step is an explicit
// finish; and WriteHandle, the buffered writer that a directory's open_write gives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/storage/io_error.h"

namespace orvalin {

using ByteRun = std::span<const std::uint8_t>;

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Writes some of the bytes and gives how many were accepted.
  virtual IoResult<std::size_t> write(ByteRun bytes) = 0;
  // Writes the first non-empty run with `write`.
  virtual IoResult<std::size_t> write_vectored(std::span<const ByteRun> runs);
  virtual bool is_write_vectored() const { return false; }
  virtual IoResult<void> flush() = 0;
  // Makes everything written final (for a file: durable); the sink takes nothing afterwards.
  virtual IoResult<void> finish() = 0;

  // Repeats `write` until every byte is accepted. An interrupted write is retried; a write
  // that accepts nothing fails with "failed to write whole buffer" (WriteZero).
  IoResult<void> write_all(ByteRun bytes);
  IoResult<void> write_all_vectored(std::span<const ByteRun> runs);
  IoResult<void> write_fmt(std::string_view text) {
    return write_all({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
  }
};

// A buffered writer over a sink: writes gather in a buffer that goes to the sink when full,
// on flush and on finish.
class WriteHandle {
 public:
  static constexpr std::size_t kDefaultCapacity = 8'192;

  explicit WriteHandle(std::unique_ptr<ByteSink> sink, std::size_t capacity = kDefaultCapacity);

  IoResult<void> write_all(ByteRun bytes);
  IoResult<void> flush();
  // Flushes the buffer, then finishes the sink.
  IoResult<void> finish();

  // Takes the sink out; the buffer must be empty ("buffer should be empty").
  std::unique_ptr<ByteSink> into_sink() &&;

 private:
  IoResult<void> flush_buffer();

  std::unique_ptr<ByteSink> sink_;
  std::vector<std::uint8_t> buffer_;
  std::size_t capacity_;
};

}  // namespace orvalin
