#pragma once
// Calls that break a kernel's contract. They are refused before the kernel reads its input or
// writes its output, as an invariant failure of the running operation (see
// engine/storage/invariant.h): readers validate widths and lengths when they open their data,
// so only a reader's defect reaches one of these.
#include <cstddef>
#include <cstdint>

namespace orvalin::bitpack {

[[noreturn]] void refuse_width(std::uint8_t width);
[[noreturn]] void refuse_short_input(std::size_t input_len, std::size_t block_bytes);
[[noreturn]] void refuse_small_output(std::size_t output_len, std::size_t needed);

}  // namespace orvalin::bitpack
