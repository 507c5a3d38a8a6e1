/*
 * Steps over packed key entries one header at a time, and picks once per process the widest form
 * the processor supports. The scalar walk needs no processor feature, so it is the fallback.
 */
#include "engine/sstable/entry_pass.h"

#include "engine/sstable/key_entry.h"

namespace orvalin {

std::size_t pass_entries_scalar(const std::uint8_t* payload, std::size_t limit, std::size_t last, std::size_t matched,
                                std::uint64_t& passed) {
  for (;;) {
    const std::uint8_t header = payload[last];
    const std::size_t suffix = header >> 4;
    const std::size_t length = (header & 0x0F) + suffix;
    const std::size_t next = last + 1 + suffix;
    if (next >= limit) return last;
    const std::uint8_t next_header = payload[next];
    const std::size_t prefix = next_header & 0x0F;
    // With matched 2, header 0x34 at 10 gives length 7 and next 14; a header 0x25 there has prefix
    // 5, which passes.
    if (next_header == kKeyEntryEscape || prefix <= matched || prefix > length) return last;
    last = next;
    ++passed;
  }
}

bool entry_pass_avx2_supported() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

EntryPass chosen_entry_pass() {
  static const EntryPass chosen = entry_pass_avx512_supported() ? &pass_entries_avx512
                                  : entry_pass_avx2_supported()   ? &pass_entries_avx2
                                                                  : &pass_entries_scalar;
  return chosen;
}

}  // namespace orvalin
