/*
 * Produces the stored bytes of a section or block in two steps: frame the content behind a 4-byte
 * size, then apply the keystream in place. Framing comes first, so the size prefix is enciphered
 * along with the frame. The stream is chosen by section id and block number, with a reserved
 * number for data enciphered as one piece.
 */
#include "tools/qem_writer/section_encoding.h"

#include "base/compress/zstd.h"
#include "src/modules/module_format.h"
#include "src/modules/section_codec.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/raw_frame.h"

namespace tolvaran::writer {

Result<std::vector<std::uint8_t>> frame_compressed(Bytes content, int level, Bytes dictionary) {
  // Checked before compressing, as the size must also fit the u32 prefix written below.
  if (content.size() > qem::kMaxDeclaredSize) return fail("content exceeds the largest declared size");
  auto frame = zstd_compress(content, level, dictionary);
  if (!frame) return fail("compression failed: " + frame.error().message);
  ByteVector out;
  out.reserve(4 + frame->size());
  append_u32_le(out, static_cast<std::uint32_t>(content.size()));
  append_bytes(out, *frame);
  return out;
}

// Does not check the size, so the caller must keep content within the u32 prefix, as encode_block
// does. Ten bytes of content become 23: a 4-byte prefix, a 6-byte frame header, a 3-byte block
// header and the content.
std::vector<std::uint8_t> frame_raw(Bytes content) {
  ByteVector out;
  append_u32_le(out, static_cast<std::uint32_t>(content.size()));
  append_bytes(out, zstd_raw_frame(content));
  return out;
}

Result<std::vector<std::uint8_t>> encode_compressed_section(std::uint16_t section_id, Bytes content,
                                                            const Key32& section_key, int level) {
  auto framed = frame_compressed(content, level);
  if (!framed) return framed;
  apply_keystream(section_key, section_id, qem::kWholeSectionStream, *framed);
  return framed;
}

Result<std::vector<std::uint8_t>> encode_compressed_section(std::uint16_t section_id, Bytes content,
                                                            const ModuleKey& key,
                                                            std::span<const std::uint8_t, 16> salt, int level) {
  return encode_compressed_section(section_id, content, derive_section_key(key, salt), level);
}

std::vector<std::uint8_t> encipher_section(std::uint16_t section_id, Bytes content, const Key32& section_key) {
  // Copied because content is a read-only view and the keystream is applied in place.
  std::vector<std::uint8_t> out(content.begin(), content.end());
  apply_keystream(section_key, section_id, qem::kWholeSectionStream, out);
  return out;
}

Result<std::vector<std::uint8_t>> encode_block(std::uint16_t section_id, std::uint32_t block_number, Bytes content,
                                               const Key32& section_key, int level, Bytes dictionary,
                                               FrameKind frame) {
  if (frame == FrameKind::kRaw && content.size() > qem::kMaxDeclaredSize) {
    return fail("content exceeds the largest declared size");
  }
  // The raw result is wrapped explicitly so that both branches of the conditional have the same
  // type.
  auto framed = frame == FrameKind::kRaw ? Result<std::vector<std::uint8_t>>(frame_raw(content))
                                         : frame_compressed(content, level, dictionary);
  if (!framed) return framed;
  apply_keystream(section_key, section_id, block_number, *framed);
  return framed;
}

}  // namespace tolvaran::writer
