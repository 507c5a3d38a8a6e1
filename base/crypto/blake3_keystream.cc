/*
 * XORs a buffer with the extendable output of a keyed BLAKE3 hash. Key and input are packed once
 * into a StreamInput; compress_lanes then turns that and a block counter into 512 bytes of stream
 * per pass. Since the stream depends only on key and input, a second call with the same two
 * restores the buffer.
 */
#include "base/crypto/blake3_keystream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tolvaran {
namespace {

constexpr std::array<std::uint32_t, 8> kIv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                              0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::array<std::uint8_t, 16> kMessagePermutation = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
// Flags of the root output of a keyed hash whose input is one block of one chunk.
constexpr std::uint32_t kChunkStart = 1, kChunkEnd = 2, kRoot = 8, kKeyedHash = 16;
constexpr std::uint32_t kRootFlags = kChunkStart | kChunkEnd | kRoot | kKeyedHash;

constexpr std::size_t kLanes = 8;  // output blocks per pass
using Lanes = std::uint32_t __attribute__((vector_size(4 * kLanes)));

// Macros rather than helper functions: every line must be compiled for the clone's own
// instruction set, and vector values must not cross a call boundary.
#define TOLVARAN_ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))
// Works on the local `v` of the enclosing function, all eight lanes at once. The statements must
// keep their order, as each reads what the one before it wrote.
#define TOLVARAN_G(a, b, c, d, mx, my)   \
  do {                                   \
    v[a] = v[a] + v[b] + (mx);           \
    v[d] = TOLVARAN_ROTR(v[d] ^ v[a], 16); \
    v[c] = v[c] + v[d];                  \
    v[b] = TOLVARAN_ROTR(v[b] ^ v[c], 12); \
    v[a] = v[a] + v[b] + (my);           \
    v[d] = TOLVARAN_ROTR(v[d] ^ v[a], 8);  \
    v[c] = v[c] + v[d];                  \
    v[b] = TOLVARAN_ROTR(v[b] ^ v[c], 7);  \
  } while (false)

// What all output blocks share. block_length counts the real input bytes, so an input and the same
// input with zeros appended give different streams although their message words are equal.
struct StreamInput {
  std::array<std::uint32_t, 8> key_words;
  std::array<std::uint32_t, 16> message;
  std::uint32_t block_length;
};

// Output blocks counter .. counter + 7, written as 8 x 64 bytes to `out`.
__attribute__((target_clones("avx2", "default"))) void compress_lanes(const StreamInput& in, std::uint64_t counter,
                                                                         std::uint8_t* out) {
  Lanes v[16];
  for (int i = 0; i < 8; ++i) v[i] = Lanes{} + in.key_words[i];
  for (int i = 0; i < 4; ++i) v[8 + i] = Lanes{} + kIv[i];
  Lanes low, high;
  // The lane is added in 64 bits before the split, so a carry reaches the high word: block 2^32
  // gets low 0 and high 1.
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    low[lane] = static_cast<std::uint32_t>(counter + lane);
    high[lane] = static_cast<std::uint32_t>((counter + lane) >> 32);
  }
  v[12] = low;
  v[13] = high;
  v[14] = Lanes{} + in.block_length;
  v[15] = Lanes{} + kRootFlags;

  std::array<std::uint32_t, 16> m = in.message;
  // Four column mixes, then four diagonal ones; within each group no two share a word of `v`. The
  // message is permuted into a second array because in place m[0] = m[2] and the like would
  // overwrite words still to be read.
  for (int round = 0; round < 7; ++round) {
    TOLVARAN_G(0, 4, 8, 12, m[0], m[1]);
    TOLVARAN_G(1, 5, 9, 13, m[2], m[3]);
    TOLVARAN_G(2, 6, 10, 14, m[4], m[5]);
    TOLVARAN_G(3, 7, 11, 15, m[6], m[7]);
    TOLVARAN_G(0, 5, 10, 15, m[8], m[9]);
    TOLVARAN_G(1, 6, 11, 12, m[10], m[11]);
    TOLVARAN_G(2, 7, 8, 13, m[12], m[13]);
    TOLVARAN_G(3, 4, 9, 14, m[14], m[15]);
    std::array<std::uint32_t, 16> permuted;
    for (int i = 0; i < 16; ++i) permuted[i] = m[kMessagePermutation[i]];
    m = permuted;
  }

  Lanes words[16];
  for (int i = 0; i < 8; ++i) {
    words[i] = v[i] ^ v[i + 8];
    words[i + 8] = v[i + 8] ^ in.key_words[i];
  }
  // Turns the lanes back into blocks: lane k of the sixteen vectors becomes the 64 bytes at out +
  // 64 * k.
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    std::uint32_t block[16];
    for (int i = 0; i < 16; ++i) block[i] = words[i][lane];
    std::memcpy(out + 64 * lane, block, 64);  // little-endian target
  }
}

#undef TOLVARAN_G
#undef TOLVARAN_ROTR

}  // namespace

void xor_keyed_short_input_stream(const Key32& key, std::span<const std::uint8_t> input,
                                  std::span<std::uint8_t> buffer) {
  StreamInput in{};
  std::memcpy(in.key_words.data(), key.data(), key.size());
  // Zero-filled, so a shorter input is padded. The length test keeps an empty span's possibly null
  // pointer away from memcpy.
  std::array<std::uint8_t, 64> block{};
  const std::size_t length = std::min<std::size_t>(input.size(), block.size());
  if (length > 0) std::memcpy(block.data(), input.data(), length);
  std::memcpy(in.message.data(), block.data(), block.size());
  in.block_length = static_cast<std::uint32_t>(length);

  alignas(64) std::uint8_t stream[64 * kLanes];
  std::uint64_t counter = 0;
  // For 1000 bytes, the first pass covers 512 from counter 0 and the second the other 488 from
  // counter 8; the rest of its stream is dropped.
  for (std::size_t done = 0; done < buffer.size(); done += sizeof stream, counter += kLanes) {
    compress_lanes(in, counter, stream);
    const std::size_t n = std::min(sizeof stream, buffer.size() - done);
    std::uint8_t* out = buffer.data() + done;
    for (std::size_t i = 0; i < n; ++i) out[i] ^= stream[i];
  }
}

}  // namespace tolvaran
