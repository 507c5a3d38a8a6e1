#include "bench/engine/peers/engine_arm.h"

#include <fmt/format.h>

namespace tolvaran::bench {

Result<std::unique_ptr<SearchArm>> open_engine_arm(const std::filesystem::path& folder) {
  return fail(fmt::format("{}: the engine's queries are not built yet", folder.string()));
}

}  // namespace tolvaran::bench
