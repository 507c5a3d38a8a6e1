// Block decoding speed per width, in integers per second: each decoder against its portable
// form and against a memcpy of the same packed bytes. Blocks rotate through a set small enough
// to stay in the first-level cache, so the figures measure the decoding, not the memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "engine/bitpack/unpack_block_1x.h"
#include "engine/bitpack/unpack_block_4x.h"
#include "engine/bitpack/unpack_block_4x_avx2.h"
#include "tools/engine_kit/bitpack/block_packer.h"

namespace orvalin::bitpack {
namespace {

// At 128 values of 32 bits a block packs into 512 bytes, so the largest set of 32 blocks takes
// 16,384 bytes.
constexpr std::size_t kBlocks = 32;

// Plain values are drawn independently. Sorted values are running sums whose gaps may be zero, so
// neighbours can be equal. Strict adds one to each drawn gap, so even at width 0 its values rise
// by one.
enum class Gaps { Plain, Sorted, Strict };

// kBlocks packed blocks of random values that use the whole width, back to back, and the
// initial value of each (the last value of the block before).
struct PackedBlocks {
  std::vector<std::uint8_t> bytes;
  // A set has one width, so its blocks share one size, which serves as the stride: block b starts
  // at b * block_bytes.
  std::size_t block_bytes = 0;
  std::vector<std::uint32_t> initial;
};

// Seeding with the width makes runs repeatable and gives decoders of the same width, block size
// and gap kind identical input.
PackedBlocks make_blocks(std::size_t values_per_block, std::uint8_t width, Gaps gaps) {
  std::mt19937 random(width);
  // Shifting a 32-bit one by 32 is undefined, so width 32 gets its mask directly. Width 5 gives
  // 31; width 0 gives 0, which turns each drawn number into 0.
  const std::uint32_t mask = width == 32 ? 0xFFFFFFFF : (std::uint32_t{1} << width) - 1;
  PackedBlocks packed;
  // Strict starts one below zero modulo 2^32, so the first value equals the number drawn: drawing
  // 3 adds 4 to 0xFFFFFFFF, which wraps to 3.
  std::uint32_t last = gaps == Gaps::Strict ? 0xFFFFFFFF : 0;
  for (std::size_t b = 0; b < kBlocks; ++b) {
    packed.initial.push_back(last);
    std::vector<std::uint32_t> values(values_per_block);
    for (auto& value : values) {
      const std::uint32_t drawn = static_cast<std::uint32_t>(random()) & mask;
      // Outside Plain, last carries the sum into the next value and the next block. Sums wrap
      // modulo 2^32 at large widths, yet the wrapped difference between neighbours still yields
      // the drawn number.
      value = gaps == Gaps::Plain ? drawn : last += drawn + (gaps == Gaps::Strict ? 1 : 0);
    }
    // By now last holds the end of this block, so the packer needs the value saved before the
    // loop.
    const std::uint32_t initial = packed.initial.back();
    kit::PackResult block;
    // The gap kind has no effect on blocks of 32 values; the callers here request them only with
    // Plain.
    if (values_per_block == 32) {
      block = kit::pack_block_1x(std::span<const std::uint32_t, 32>(values.data(), 32), width);
    } else if (gaps == Gaps::Plain) {
      block = kit::pack_block_4x(std::span<const std::uint32_t, 128>(values.data(), 128), width);
    } else if (gaps == Gaps::Sorted) {
      block = kit::pack_sorted_block_4x(std::span<const std::uint32_t, 128>(values.data(), 128), initial, width);
    } else {
      block = kit::pack_strict_sorted_block_4x(std::span<const std::uint32_t, 128>(values.data(), 128), initial, width);
    }
    packed.block_bytes = block->size();
    packed.bytes.insert(packed.bytes.end(), block->begin(), block->end());
  }
  return packed;
}

std::uint8_t width_of(const benchmark::State& state) { return static_cast<std::uint8_t>(state.range(0)); }

template <auto Decode>
void four_lane(benchmark::State& state, Gaps gaps) {
  const std::uint8_t width = width_of(state);
  const PackedBlocks packed = make_blocks(128, width, gaps);
  alignas(16) std::array<std::uint32_t, 128> out{};
  std::size_t b = 0;
  for (auto _ : state) {
    const std::span<const std::uint8_t> input(packed.bytes.data() + b * packed.block_bytes, packed.block_bytes);
    // Plain decoders take three arguments, sorted ones also the block's initial value. The choice
    // falls at compile time, so it adds no branch to the timed loop.
    if constexpr (requires { Decode(input, out, width); }) {
      benchmark::DoNotOptimize(Decode(input, out, width));
    } else {
      benchmark::DoNotOptimize(Decode(input, packed.initial[b], out, width));
    }
    // Makes the compiler assume that memory is read here, so the decoder's stores to out are not
    // dropped as unused.
    benchmark::ClobberMemory();
    b = (b + 1) % kBlocks;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 128);
}

void BM_Unpack4xSse3(benchmark::State& state) { four_lane<&unpack_block_4x_sse3>(state, Gaps::Plain); }
void BM_Unpack4xScalar(benchmark::State& state) { four_lane<&unpack_block_4x_scalar>(state, Gaps::Plain); }
void BM_UnpackSorted4xSse3(benchmark::State& state) { four_lane<&unpack_sorted_block_4x_sse3>(state, Gaps::Sorted); }
void BM_UnpackSorted4xScalar(benchmark::State& state) {
  four_lane<&unpack_sorted_block_4x_scalar>(state, Gaps::Sorted);
}
void BM_UnpackStrict4xSse3(benchmark::State& state) {
  four_lane<&unpack_strict_sorted_block_4x_sse3>(state, Gaps::Strict);
}
void BM_UnpackStrict4xScalar(benchmark::State& state) {
  four_lane<&unpack_strict_sorted_block_4x_scalar>(state, Gaps::Strict);
}

void BM_UnpackSorted4xAvx2(benchmark::State& state) {
  // This test must come before the decoder runs: an AVX2 instruction on a processor without it
  // would end the whole program, while a skip affects this benchmark alone.
  if (!four_lane_avx2_supported()) return state.SkipWithError("no AVX2 on this processor");
  four_lane<&unpack_sorted_block_4x_avx2>(state, Gaps::Sorted);
}
void BM_UnpackStrict4xAvx2(benchmark::State& state) {
  if (!four_lane_avx2_supported()) return state.SkipWithError("no AVX2 on this processor");
  four_lane<&unpack_strict_sorted_block_4x_avx2>(state, Gaps::Strict);
}

void BM_Unpack1x(benchmark::State& state) {
  const std::uint8_t width = width_of(state);
  const PackedBlocks packed = make_blocks(32, width, Gaps::Plain);
  std::array<std::uint32_t, 32> out{};
  std::size_t b = 0;
  for (auto _ : state) {
    const std::span<const std::uint8_t> input(packed.bytes.data() + b * packed.block_bytes, packed.block_bytes);
    benchmark::DoNotOptimize(unpack_block_1x(input, out, width));
    benchmark::ClobberMemory();
    b = (b + 1) % kBlocks;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 32);
}

// Copies a block's packed bytes, counting the integers that the block holds.
void memcpy_blocks(benchmark::State& state, std::size_t values_per_block) {
  const PackedBlocks packed = make_blocks(values_per_block, width_of(state), Gaps::Plain);
  alignas(16) std::array<std::uint32_t, 128> out{};
  std::size_t b = 0;
  for (auto _ : state) {
    // A 128-value block has 16 bytes per bit of width: width 8 copies 128 bytes, width 0 nothing,
    // and width 32 the 512 bytes that fill out.
    std::memcpy(out.data(), packed.bytes.data() + b * packed.block_bytes, packed.block_bytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    b = (b + 1) % kBlocks;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values_per_block));
}

void BM_Memcpy4xBlock(benchmark::State& state) { memcpy_blocks(state, 128); }
void BM_Memcpy1xBlock(benchmark::State& state) { memcpy_blocks(state, 32); }

// The argument is the bit width, 0 to 32 inclusive, so each registration gives 33 measurements.
BENCHMARK(BM_Unpack4xSse3)->DenseRange(0, 32);
BENCHMARK(BM_Unpack4xScalar)->DenseRange(0, 32);
BENCHMARK(BM_UnpackSorted4xSse3)->DenseRange(0, 32);
BENCHMARK(BM_UnpackSorted4xScalar)->DenseRange(0, 32);
BENCHMARK(BM_UnpackStrict4xSse3)->DenseRange(0, 32);
BENCHMARK(BM_UnpackStrict4xScalar)->DenseRange(0, 32);
BENCHMARK(BM_UnpackSorted4xAvx2)->DenseRange(0, 32);
BENCHMARK(BM_UnpackStrict4xAvx2)->DenseRange(0, 32);
BENCHMARK(BM_Memcpy4xBlock)->DenseRange(0, 32);
BENCHMARK(BM_Unpack1x)->DenseRange(0, 32);
BENCHMARK(BM_Memcpy1xBlock)->DenseRange(0, 32);

}  // namespace
}  // namespace orvalin::bitpack

BENCHMARK_MAIN();
