#pragma once
// Warming state of an index reader. No warmer is ever registered, so warming a new searcher
// takes the warming lock and returns: no collector thread and no warming pool exist.
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/index/searcher.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

struct WarmingState {
  explicit WarmingState(std::shared_ptr<GenerationInventory> inventory, std::uint32_t threads = 1)
      : generation_inventory(std::move(inventory)), warming_threads(threads) {}

  std::mutex lock;
  std::shared_ptr<GenerationInventory> generation_inventory;
  std::uint32_t warming_threads;
};

// Called for every new searcher before it is handed out.
EngineResult<void> warm_new_generation(WarmingState& state, const Searcher& searcher);

}  // namespace orvalin
