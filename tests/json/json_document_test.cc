// A JSON document ends without allocating, whatever its shape, and one that cannot be built
// for want of memory fails with std::bad_alloc instead of ending the process.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>

#include "src/json/bounded_json.h"
#include "src/json/json_document.h"
#include "tests/support/refused_allocations.h"

namespace tolvaran {
namespace {

using Json = nlohmann::ordered_json;
using testing::RefusedAllocations;

// `depth` containers inside one another, arrays and objects in turn, the innermost holding
// `width` values of each kind.
Json nested(std::size_t depth, std::size_t width) {
  Json inner = Json::array();
  for (std::size_t i = 0; i < width; ++i) {
    inner.push_back(static_cast<int>(i));
    inner.push_back("a string long enough to live on the heap, not inside the value");
    inner.push_back(Json::object());
    inner.push_back(Json::array({Json::object({{"k", 1.5}})}));
  }
  for (std::size_t level = 1; level < depth; ++level) {
    Json outer = level % 2 ? Json::object({{"before", true}, {"inner", std::move(inner)}, {"after", nullptr}})
                           : Json::array({1, std::move(inner), "x"});
    inner = std::move(outer);
  }
  return inner;
}

TEST(JsonDocument, EndsWithoutAllocatingWhateverItsShape) {
  struct Case {
    const char* what;
    std::size_t depth;
    std::size_t width;
  };
  const Case cases[] = {
      {"a scalar", 1, 0},
      {"wide: 100,000 values in one array", 1, 25'000},
      {"as deep as a parser allows, wide at the bottom", 64, 1'000},
      {"deeper than the tear-down's path", kTearDownPath * 3 + 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<JsonDocument> document(std::in_place, nested(c.depth, c.width));
    std::size_t refused = 0;
    {
      const RefusedAllocations none(0);
      document.reset();
      refused = none.refused();
    }
    EXPECT_EQ(refused, 0u);
  }

  // Assigning over a full document ends the old value the same way.
  JsonDocument kept(nested(64, 100));
  JsonDocument other(nested(2, 10));
  std::size_t refused = 0;
  {
    const RefusedAllocations none(0);
    kept = std::move(other);
    refused = none.refused();
  }
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(kept.json()["inner"].size(), 40u);
}

// A document built partly when memory runs out is given up without allocating: the failure
// reaches the caller as std::bad_alloc, wherever in the building it came.
TEST(JsonDocument, ABodyThatCannotBeBuiltFailsWithBadAlloc) {
  const std::string text = nested(62, 300).dump();  // the innermost values nest two more levels
  const JsonLimits limits{.max_depth = 64, .max_members = 1'000, .max_values = 100'000};
  // What a whole parse allocates, counting and building; failing at points through the
  // building, the later ones with most of the document built.
  std::size_t needed = 0;
  {
    const RefusedAllocations counting(testing::kPlentyOfAllocations);
    auto parsed = parse_bounded_json(text, limits);
    ASSERT_TRUE(parsed.has_value());
    const JsonDocument document(std::move(*parsed));
    needed = testing::kPlentyOfAllocations - counting.left();
  }
  for (std::size_t allowed : {std::size_t{0}, needed / 2, needed * 3 / 4, needed * 9 / 10, needed - 1}) {
    SCOPED_TRACE(allowed);
    bool failed = false;
    {
      const RefusedAllocations some(allowed);
      try {
        auto parsed = parse_bounded_json(text, limits);
        JsonDocument document(std::move(parsed.value()));
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    EXPECT_TRUE(failed);
  }
}

}  // namespace
}  // namespace tolvaran
