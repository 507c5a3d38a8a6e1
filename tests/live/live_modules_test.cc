// Replacing the live module set.
#include "src/live/live_modules.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolvaran {
namespace {

// Freeing a knowledge base (caches, mappings, the search pool's threads) takes milliseconds:
// the replaced one is freed after the lock is released, so that a request that copies the
// handle meanwhile does not wait for it.
TEST(LiveModules, TheReplacedSetIsFreedAfterTheLockIsReleased) {
  LiveModules live;
  bool freed = false;
  bool handle_readable_while_freed = false;
  live.knowledge = std::shared_ptr<const KnowledgeBase>(new KnowledgeBase(), [&](const KnowledgeBase* old) {
    // Another thread, as a request would, asks for the read lock while the old set is freed.
    std::thread([&] {
      handle_readable_while_freed = live.knowledge_lock.try_lock_shared();
      if (handle_readable_while_freed) live.knowledge_lock.unlock_shared();
    }).join();
    freed = true;
    delete old;
  });
  const auto next = std::make_shared<const KnowledgeBase>();
  live.replace_knowledge(next);
  EXPECT_TRUE(freed);
  EXPECT_TRUE(handle_readable_while_freed);
  EXPECT_EQ(live.snapshot(), next);
}

}  // namespace
}  // namespace tolvaran
