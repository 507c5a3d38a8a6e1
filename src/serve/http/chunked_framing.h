#pragma once
// Follows the framing of a chunked request body through its bytes as they arrive, ahead of the
// parser, which needs a whole chunk-size line (extensions included) and the whole trailer in
// the connection's buffer before it takes them. Bounding those lines here bounds that buffer:
// a line or a trailer that could grow without end is refused before it is held.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tolvaran {

// The longest chunk-size line, its extensions and line break included. Clients send a few hex
// digits; extensions are rare and short.
inline constexpr std::size_t kChunkLineLimit = 4096;
// The largest trailer, its field lines and the blank line that ends it.
inline constexpr std::size_t kTrailerLimit = 8192;

enum class ChunkedVerdict {
  reading,         // no bound crossed; more may come
  ended,           // the blank line after the trailer came: the body is complete
  line_too_long,   // a chunk-size line beyond kChunkLineLimit
  trailer_too_large,  // a trailer beyond kTrailerLimit, or with more than `max_fields` fields
};

class ChunkedFraming {
 public:
  explicit ChunkedFraming(std::size_t max_fields) : max_fields_(max_fields) {}

  // Looks at the next bytes of the body, in order; gives how many it looked at (fewer than
  // `bytes` once the body ended or a bound was crossed, since what follows is not the body's).
  std::size_t scan(std::string_view bytes);
  ChunkedVerdict verdict() const { return verdict_; }

 private:
  enum class Part { size_line, data, data_end, trailer };

  void end_line();

  const std::size_t max_fields_;
  ChunkedVerdict verdict_ = ChunkedVerdict::reading;
  Part part_ = Part::size_line;
  std::size_t line_chars_ = 0;  // of the current line, its line break included
  std::uint64_t size_ = 0;      // the chunk size read so far from the current size line
  bool size_digits_ended_ = false;
  std::uint64_t data_left_ = 0;
  std::size_t trailer_bytes_ = 0;
  std::size_t trailer_fields_ = 0;
  bool trailer_line_empty_ = true;
};

}  // namespace tolvaran
