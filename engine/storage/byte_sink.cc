/*
 * Builds repeated writes on a sink's single write call, and puts a buffer in front of the sink.
 * WriteHandle gathers small runs in buffer_ and sends them on in one write_all; a large run goes
 * straight to the sink, after the buffer, so the bytes keep their order. finish is the last step,
 * and into_sink works only once the buffer has been flushed.
 */
#include "engine/storage/byte_sink.h"

#include "engine/storage/invariant.h"

namespace orvalin {

IoResult<std::size_t> ByteSink::write_vectored(std::span<const ByteRun> runs) {
  for (const auto& run : runs) {
    if (!run.empty()) return write(run);
  }
  return std::size_t{0};
}

IoResult<void> ByteSink::write_all(ByteRun bytes) {
  while (!bytes.empty()) {
    auto written = write(bytes);
    if (!written) {
      if (written.error().kind() == IoErrorKind::Interrupted) continue;
      return io_failure(std::move(written.error()));
    }
    if (*written == 0) return io_failure(IoError::with_message(IoErrorKind::WriteZero, "failed to write whole buffer"));
    // A sink may accept only part of the run; the min keeps subspan within bounds if it reports
    // more than it was given.
    bytes = bytes.subspan(std::min(*written, bytes.size()));
  }
  return {};
}

IoResult<void> ByteSink::write_all_vectored(std::span<const ByteRun> runs) {
  for (const auto& run : runs) {
    if (auto written = write_all(run); !written) return written;
  }
  return {};
}

WriteHandle::WriteHandle(std::unique_ptr<ByteSink> sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity) {
  buffer_.reserve(capacity_);
}

IoResult<void> WriteHandle::flush_buffer() {
  auto written = sink_->write_all(buffer_);
  // Cleared even when the write failed: the sink may already hold part of these bytes, and another
  // flush would repeat them.
  buffer_.clear();
  return written;
}

IoResult<void> WriteHandle::write_all(ByteRun bytes) {
  // With a capacity of 8,192 and 8,000 bytes held, a run of 300 empties the buffer and is then
  // held itself.
  if (buffer_.size() + bytes.size() > capacity_) {
    if (auto flushed = flush_buffer(); !flushed) return flushed;
  }
  if (bytes.size() >= capacity_) return sink_->write_all(bytes);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return {};
}

IoResult<void> WriteHandle::flush() {
  if (auto flushed = flush_buffer(); !flushed) return flushed;
  return sink_->flush();
}

IoResult<void> WriteHandle::finish() {
  if (auto flushed = flush_buffer(); !flushed) return flushed;
  return sink_->finish();
}

std::unique_ptr<ByteSink> WriteHandle::into_sink() && {
  if (!buffer_.empty()) invariant_failed("buffer should be empty");
  return std::move(sink_);
}

}  // namespace orvalin
