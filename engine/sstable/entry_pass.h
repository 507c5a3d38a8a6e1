#pragma once
// Passing key entries of a block payload that sort below a looked-up key, from one entry to
// the next. Entry j follows entry i at i + 1 + S(i) and is passed when its header is not the
// escape and matched < P(j) <= P(i) + S(i): it shares more than `matched` bytes with entry i,
// which sorts below the key, and no more than entry i's key holds.
//
// Every form gives the same answer for the same bytes: from the passed plain entry at `last`,
// the entries after it are passed while they pass and start below `limit`; the last entry
// passed is returned and `passed` grows by the number passed. The payload must hold at least
// limit + kEntryPassSlack bytes and last < limit, so every passed entry, and every byte a form
// reads, lies inside it.
#include <cstddef>
#include <cstdint>

namespace orvalin {

inline constexpr std::size_t kEntryPassSlack = 80;

using EntryPass = std::size_t (*)(const std::uint8_t* payload, std::size_t limit, std::size_t last,
                                  std::size_t matched, std::uint64_t& passed);

// One entry after the other.
std::size_t pass_entries_scalar(const std::uint8_t* payload, std::size_t limit, std::size_t last, std::size_t matched,
                                std::uint64_t& passed);

// 32 bytes at a time: for every position of a 16-byte window, where a run of passed entries
// from there leaves the window, so that the chain of loads steps once per window rather than
// once per entry. Only where entry_pass_avx2_supported() holds.
std::size_t pass_entries_avx2(const std::uint8_t* payload, std::size_t limit, std::size_t last, std::size_t matched,
                              std::uint64_t& passed);
bool entry_pass_avx2_supported();

// 64 bytes at a time with the byte permutes of AVX-512 VBMI. Only where
// entry_pass_avx512_supported() holds.
std::size_t pass_entries_avx512(const std::uint8_t* payload, std::size_t limit, std::size_t last, std::size_t matched,
                                std::uint64_t& passed);
bool entry_pass_avx512_supported();

// The widest form the processor runs; chosen once per process.
EntryPass chosen_entry_pass();

}  // namespace orvalin
