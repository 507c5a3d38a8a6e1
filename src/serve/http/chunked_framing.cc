#include "src/serve/http/chunked_framing.h"

#include <algorithm>
#include <limits>

namespace tolvaran {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::size_t ChunkedFraming::scan(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && verdict_ == ChunkedVerdict::reading) {
    if (part_ == Part::data) {
      // Chunk data is the parser's alone to check: skipped whole.
      const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(data_left_, bytes.size() - at));
      at += skip;
      data_left_ -= skip;
      if (data_left_ == 0) part_ = Part::data_end;
      continue;
    }
    const char c = bytes[at++];
    if (part_ == Part::trailer) {
      if (++trailer_bytes_ > kTrailerLimit) {
        verdict_ = ChunkedVerdict::trailer_too_large;
      } else if (c == '\n') {
        end_line();
      } else if (c != '\r') {
        trailer_line_empty_ = false;
      }
      continue;
    }
    // A size line, or the line break after a chunk's data.
    if (++line_chars_ > kChunkLineLimit) {
      verdict_ = ChunkedVerdict::line_too_long;
    } else if (c == '\n') {
      end_line();
    } else if (part_ == Part::size_line && !size_digits_ended_) {
      const int digit = hex_digit(c);
      if (digit < 0) {
        size_digits_ended_ = true;
      } else if (size_ > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
        size_ = std::numeric_limits<std::uint64_t>::max();  // the parser refuses it
      } else {
        size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
      }
    }
  }
  return at;
}

void ChunkedFraming::end_line() {
  switch (part_) {
    case Part::size_line:
      // A size of zero (or none: the parser refuses that line) is the last chunk.
      part_ = size_ == 0 ? Part::trailer : Part::data;
      data_left_ = size_;
      break;
    case Part::data_end:
      part_ = Part::size_line;
      break;
    case Part::trailer:
      if (trailer_line_empty_) {
        verdict_ = ChunkedVerdict::ended;
      } else if (++trailer_fields_ > max_fields_) {
        verdict_ = ChunkedVerdict::trailer_too_large;
      }
      trailer_line_empty_ = true;
      break;
    case Part::data:
      break;
  }
  line_chars_ = 0;
  size_ = 0;
  size_digits_ended_ = false;
}

}  // namespace tolvaran
