#pragma once
// The extendable output of BLAKE3 keyed hashing of one short input (at most 64 bytes),
// produced eight output blocks at a time. The BLAKE3 library at hand emits that output one
// 64-byte block per call, which is too slow for deciphering module blocks; for an input of a
// single block every output block is one compression that differs only in its counter.
#include <cstdint>
#include <span>

#include "base/crypto/blake3.h"

namespace tolvaran {

// XORs `buffer` with the output stream of BLAKE3 keyed with `key` over `input`, from output
// position 0. Requires input.size() <= 64.
void xor_keyed_short_input_stream(const Key32& key, std::span<const std::uint8_t> input,
                                  std::span<std::uint8_t> buffer);

}  // namespace tolvaran
