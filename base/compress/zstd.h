#pragma once
// zstd with reusable contexts and bounded output.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/error.h"

namespace tolvaran {

// One decompression context, optionally bound to a dictionary. Serves one decompression at a
// time; the caller serialises use.
class ZstdDecompressor {
 public:
  // Errors carry the decompressor's own error text.
  static Result<ZstdDecompressor> create();
  static Result<ZstdDecompressor> with_dictionary(Bytes dictionary);

  // Decompresses `frame` into at most `max_output` bytes. Fails with the decompressor's
  // error text when the output would be larger, when the frame is malformed, and when
  // `frame` is empty (no frame at all). Output shorter than `max_output` is accepted.
  Result<std::vector<std::uint8_t>> decompress(Bytes frame, std::size_t max_output);
  // Decompresses `frame` into the caller's buffer and gives the number of bytes written. A
  // frame that states a size larger than `out` fails before any work; so does an empty one.
  Result<std::size_t> decompress_to(Bytes frame, std::span<std::uint8_t> out);

  // Sees the output decoded so far each time it grows; answering false stops decompression.
  using Watch = std::function<bool(Bytes decoded_so_far)>;
  // The output of a frame larger than kWatchStep, or of unstated size, is decoded in steps
  // that start at kWatchStep and double, so that `watch` can refuse a frame long before all
  // of it is in memory; a smaller frame is decoded at once and watched once. Fails as
  // `decompress` does, and with "decompression stopped" when `watch` refuses.
  static constexpr std::size_t kWatchStep = std::size_t{1} << 20;
  Result<std::vector<std::uint8_t>> decompress(Bytes frame, std::size_t max_output, const Watch& watch);

  ZstdDecompressor(ZstdDecompressor&&) noexcept;
  ZstdDecompressor& operator=(ZstdDecompressor&&) noexcept;
  ~ZstdDecompressor();

 private:
  struct State;
  explicit ZstdDecompressor(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The decompressed size that the frame's header states, none when it states none, or the
// decompressor's error text when the header cannot be read. Lets a caller bound its buffer
// before allocating it.
Result<std::optional<std::uint64_t>> zstd_frame_content_size(Bytes frame);

// Compression, for the module writer and tests.
Result<std::vector<std::uint8_t>> zstd_compress(Bytes input, int level, Bytes dictionary = {});
// Trains a dictionary of at most `capacity` bytes from samples; fails when zstd cannot.
Result<std::vector<std::uint8_t>> zstd_train_dictionary(const std::vector<std::vector<std::uint8_t>>& samples,
                                                        std::size_t capacity);

}  // namespace tolvaran
