#pragma once
// Half-open ranges of docs, the unit in which range queries walk a column.
#include <cstdint>

namespace orvalin {

struct DocRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

}  // namespace orvalin
