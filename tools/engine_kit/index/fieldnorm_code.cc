#include "tools/engine_kit/index/fieldnorm_code.h"

#include "engine/fieldnorm/fieldnorm_table.h"

namespace orvalin::kit {

std::uint32_t fieldnorm_id_to_length(std::uint8_t id) { return orvalin::fieldnorm_id_to_length(id); }

std::uint8_t fieldnorm_id_of(std::uint64_t token_count) {
  // Lengths grow with the id, so the answer is the last id at or below the count.
  std::uint32_t low = 0;
  std::uint32_t high = 256;
  while (high - low > 1) {
    const std::uint32_t mid = (low + high) / 2;
    if (fieldnorm_id_to_length(static_cast<std::uint8_t>(mid)) <= token_count) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return static_cast<std::uint8_t>(low);
}

}  // namespace orvalin::kit
