#pragma once
// Section ciphering and framed decompression of module files.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/compress/zstd.h"
#include "base/crypto/blake3.h"
#include "src/modules/module_key.h"
#include "src/modules/table_block.h"

namespace tolvaran {

// BLAKE3 (unkeyed, 32 bytes) of context string, module key constant and the file's salt.
Key32 derive_section_key(const ModuleKey& key, std::span<const std::uint8_t, 16> salt);

// XORs `buffer` with the keystream of (section id, block number): the extendable output of
// BLAKE3 keyed with the section key over the 6-byte input id (u16 LE) + block (u32 LE).
// Its own inverse.
void apply_keystream(const Key32& section_key, std::uint16_t section_id, std::uint32_t block_number,
                     std::span<std::uint8_t> buffer);

struct FramedFailure {
  enum Kind { kNoFrame, kDamaged, kDecompressor } kind;
  std::string text;  // the decompressor's error text for kDecompressor
};

// A deciphered buffer: u32 LE declared size S, then one zstd frame of at most max(S, 1) bytes.
// `watch` sees the output as it grows and may stop it (a kDecompressor failure).
std::expected<std::vector<std::uint8_t>, FramedFailure> decompress_framed(ZstdDecompressor& context,
                                                                          std::span<const std::uint8_t> buffer,
                                                                          const ZstdDecompressor::Watch& watch = {});

// As decompress_framed, into `out` (whatever it held is replaced). A single frame that states
// a size of at most ZstdDecompressor::kWatchStep is decoded straight into `out`, which is not
// zeroed first; `watch` then sees the whole output once.
std::expected<void, FramedFailure> decompress_framed_into(ZstdDecompressor& context,
                                                          std::span<const std::uint8_t> buffer, DecodedBytes& out,
                                                          const ZstdDecompressor::Watch& watch = {});

}  // namespace tolvaran
