/*
 * Checks how an inventory counts, lists and releases the objects it tracks through shared handles.
 * Dropping the last handle makes an object dead at once, but its entry can stay until a later call
 * such as list() clears it out. Handles also own the inventory, so it lives as long as one of them
 * does.
 */
#include "engine/storage/live_object_inventory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvalin {
namespace {

std::vector<std::string> values(const std::vector<TrackedObject<std::string>>& objects) {
  std::vector<std::string> out;
  for (const auto& object : objects) out.push_back(object.value());
  return out;
}

TEST(LiveObjectInventory, DeadEntriesStayUntilTheyAreHalfTheList) {
  auto inventory = LiveObjectInventory<std::string>::create();
  std::optional<TrackedObject<std::string>> a = inventory->track("a");
  std::optional<TrackedObject<std::string>> b = inventory->track("b");
  const TrackedObject<std::string> c = inventory->track("c");
  EXPECT_EQ(inventory->live_count(), 3u);

  a.reset();
  b.reset();
  EXPECT_EQ(inventory->live_count(), 1u);
  EXPECT_EQ(inventory->entry_count(), 3u);
  // Three track calls and two releases each count as a change.
  EXPECT_EQ(inventory->change_counter(), 5u);

  EXPECT_EQ(values(inventory->list()), (std::vector<std::string>{"c"}));
  // list() dropped the two dead entries; the resets had left all three in place.
  EXPECT_EQ(inventory->entry_count(), 1u);
}

TEST(LiveObjectInventory, ListHoldsObjectsAndOutlivesNothing) {
  auto inventory = LiveObjectInventory<std::string>::create();
  std::optional<TrackedObject<std::string>> a = inventory->track("a");
  auto listed = inventory->list();
  a.reset();
  // The listed handle keeps the object alive.
  EXPECT_EQ(inventory->live_count(), 1u);
  listed.clear();
  EXPECT_EQ(inventory->live_count(), 0u);
  EXPECT_TRUE(inventory->list().empty());
  EXPECT_EQ(inventory->entry_count(), 0u);
}

TEST(LiveObjectInventory, TrackedObjectsKeepTheirInventory) {
  std::weak_ptr<LiveObjectInventory<int>> weak;
  std::optional<TrackedObject<int>> object;
  {
    auto inventory = LiveObjectInventory<int>::create();
    weak = inventory;
    // This handle becomes the inventory's sole owner once the block ends.
    object = inventory->track(7);
  }
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(weak.lock()->live_count(), 1u);
  object.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace orvalin
