#pragma once
// Test kit: writes optional indexes from the docs that have a value, each block sparse or dense
// by its number of values, as the reader expects them.
#include <cstdint>
#include <vector>

namespace orvalin::kit {

// The optional index of `num_rows` docs of which `docs` (ascending, each once) have a value.
// Docs at or beyond num_rows are written too, for tests of blocks that the reader drops.
std::vector<std::uint8_t> write_optional_index(std::uint32_t num_rows, const std::vector<std::uint32_t>& docs);

}  // namespace orvalin::kit
