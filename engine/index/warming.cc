#include "engine/index/warming.h"

namespace orvalin {

EngineResult<void> warm_new_generation(WarmingState& state, const Searcher& /*searcher*/) {
  // Held through a whole warming call, so warmings of one reader never overlap.
  std::lock_guard lock(state.lock);
  return {};
}

}  // namespace orvalin
