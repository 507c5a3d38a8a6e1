#pragma once
// In-place range filter over decoded values: slot k holds the value of row first_row + k; the
// slots are rewritten to the rows whose value lies in [low, high] (unsigned, both included),
// ascending, and the count of those rows is returned. Slots past the count hold leftovers.
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvalin::bitpacker {

// The form chosen once per process: eight lanes at a time when the processor has AVX2, else
// one value at a time. Both give identical results.
std::size_t filter_vec(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                       std::uint32_t high);

std::size_t filter_vec_scalar(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                              std::uint32_t high);
// The scalar loop from slot `from` on, `count` rows having matched before it: the eight-lane
// form finishes its last n mod 8 slots with it.
std::size_t filter_vec_scalar_from(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                                   std::uint32_t high, std::size_t from, std::size_t count);
// Only to be called when cpu_has_avx2() is true.
std::size_t filter_vec_avx2(std::span<std::uint32_t> values, std::uint32_t first_row, std::uint32_t low,
                            std::uint32_t high);

bool cpu_has_avx2();

}  // namespace orvalin::bitpacker
