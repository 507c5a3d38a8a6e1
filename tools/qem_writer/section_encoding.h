#pragma once
// Turning plain bytes into stored bytes: the 4-byte size prefix with one zstd frame, and the
// keystream of (section id, block number). Also used by tests to craft section payloads.
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/crypto/blake3.h"
#include "base/error.h"
#include "src/modules/module_key.h"
#include "tools/qem_writer/table_storage.h"

namespace tolvaran::writer {

inline constexpr int kDefaultCompressionLevel = 9;

// u32 LE decompressed size, then one zstd frame of `content` (with `dictionary` when not empty).
Result<std::vector<std::uint8_t>> frame_compressed(Bytes content, int level, Bytes dictionary = {});

// u32 LE size, then one zstd frame of raw blocks holding `content`.
std::vector<std::uint8_t> frame_raw(Bytes content);

// Framed, compressed and enciphered with the whole-section stream (id, 0xFFFFFFFF): the stored
// form of sections 1 to 3 and of a table's block index.
Result<std::vector<std::uint8_t>> encode_compressed_section(std::uint16_t section_id, Bytes content,
                                                            const Key32& section_key,
                                                            int level = kDefaultCompressionLevel);
Result<std::vector<std::uint8_t>> encode_compressed_section(std::uint16_t section_id, Bytes content,
                                                            const ModuleKey& key,
                                                            std::span<const std::uint8_t, 16> salt,
                                                            int level = kDefaultCompressionLevel);

// Enciphered only, with the whole-section stream: the stored form of section 4.
std::vector<std::uint8_t> encipher_section(std::uint16_t section_id, Bytes content, const Key32& section_key);

// Block `block_number` of a table: framed, compressed (with `dictionary` when not empty) or
// stored in a raw frame, then enciphered with the stream (id, block number).
Result<std::vector<std::uint8_t>> encode_block(std::uint16_t section_id, std::uint32_t block_number, Bytes content,
                                               const Key32& section_key, int level, Bytes dictionary = {},
                                               FrameKind frame = FrameKind::kCompressed);

}  // namespace tolvaran::writer
