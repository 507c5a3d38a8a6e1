// The libFuzzer entry of one target, chosen at build time by TOLVARAN_FUZZ_ENTRY.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tolvaran::fuzz::TOLVARAN_FUZZ_ENTRY({data, size});
  return 0;
}
