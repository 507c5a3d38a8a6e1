/*
 * Deciphers section bytes and unpacks the zstd frame inside them. The key from derive_section_key
 * feeds apply_keystream, which works in place and must run before a framed decoder, since the size
 * prefix is enciphered too. Both decoders take their input through read_framed_input, so the same
 * size limits hold for either.
 */
#include "src/modules/section_codec.h"

#include <algorithm>

#include "base/bytes/byte_reader.h"
#include "base/crypto/blake3_keystream.h"
#include "src/modules/module_format.h"

namespace tolvaran {

// The pieces are hashed end to end without separators, so their order is part of the format:
// swapping two updates gives another key, and no section would decipher.
Key32 derive_section_key(const ModuleKey& key, std::span<const std::uint8_t, 16> salt) {
  Blake3Hasher hasher;
  hasher.update({reinterpret_cast<const std::uint8_t*>(key.context.data()), key.context.size()});
  hasher.update(key.constant);
  hasher.update(salt);
  return hasher.finalize();
}

void apply_keystream(const Key32& section_key, std::uint16_t section_id, std::uint32_t block_number,
                     std::span<std::uint8_t> buffer) {
  // Written out by shifts, so the bytes do not depend on the machine: section 0x0102, block 3
  // gives 02 01 03 00 00 00. Using the same pair for two different buffers would give both the
  // same stream.
  const std::array<std::uint8_t, 6> input = {
      static_cast<std::uint8_t>(section_id),         static_cast<std::uint8_t>(section_id >> 8),
      static_cast<std::uint8_t>(block_number),       static_cast<std::uint8_t>(block_number >> 8),
      static_cast<std::uint8_t>(block_number >> 16), static_cast<std::uint8_t>(block_number >> 24)};
  xor_keyed_short_input_stream(section_key, input, buffer);
}

namespace {

// The frame of a deciphered buffer and the most it may decode to: max(declared size, 1).
struct FramedInput {
  Bytes frame;
  std::size_t bound = 0;
};

std::expected<FramedInput, FramedFailure> read_framed_input(std::span<const std::uint8_t> buffer) {
  // Exactly four bytes pass with an empty frame, which is left to the decompressor to judge.
  if (buffer.size() <= 3) return std::unexpected(FramedFailure{FramedFailure::kNoFrame, {}});
  const std::uint32_t declared = load_u32_le(buffer.data());
  // Tested before any output is made, so a damaged prefix cannot set a huge bound.
  if (declared > qem::kMaxDeclaredSize) return std::unexpected(FramedFailure{FramedFailure::kDamaged, {}});
  return FramedInput{buffer.subspan(4), std::max<std::size_t>(declared, 1)};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, FramedFailure> decompress_framed(ZstdDecompressor& context,
                                                                          std::span<const std::uint8_t> buffer,
                                                                          const ZstdDecompressor::Watch& watch) {
  const auto input = read_framed_input(buffer);
  if (!input) return std::unexpected(input.error());
  const auto& [frame, bound] = *input;
  auto out = watch ? context.decompress(frame, bound, watch) : context.decompress(frame, bound);
  if (!out) return std::unexpected(FramedFailure{FramedFailure::kDecompressor, std::move(out.error().message)});
  return std::move(*out);
}

std::expected<void, FramedFailure> decompress_framed_into(ZstdDecompressor& context,
                                                          std::span<const std::uint8_t> buffer, DecodedBytes& out,
                                                          const ZstdDecompressor::Watch& watch) {
  const auto input = read_framed_input(buffer);
  if (!input) return std::unexpected(input.error());
  const auto& [frame, bound] = *input;

  // The frame states its size within both bounds: decode it at once into exactly that room.
  // Anything else, including a frame followed by more frames that this room cannot take,
  // decodes as decompress_framed does.
  if (const auto stated = zstd_frame_content_size(frame);
      stated && *stated && **stated <= bound && **stated <= ZstdDecompressor::kWatchStep) {
    out.resize(static_cast<std::size_t>(**stated));
    if (const auto written = context.decompress_to(frame, out)) {
      // Cuts `out` to the bytes really written, so that no unwritten tail is left for the watch or
      // the caller.
      out.resize(*written);
      if (watch && !watch(out))
        return std::unexpected(FramedFailure{FramedFailure::kDecompressor, "decompression stopped"});
      return {};
    }
  }
  // Also reached when the direct attempt failed: the frame is decoded again from the start, and a
  // real error comes back with its text. Whatever that attempt left in `out` is replaced below; on
  // failure `out` is not to be relied on.
  auto whole = decompress_framed(context, buffer, watch);
  if (!whole) return std::unexpected(std::move(whole.error()));
  out.assign(whole->begin(), whole->end());
  return {};
}

}  // namespace tolvaran
