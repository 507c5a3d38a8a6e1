// Building a JSON value in place: members added without copying the values already there,
// replaced and copied without ending anything the library's way, and a copy cut short for want
// of memory torn down without allocating.
#include "src/json/json_building.h"

#include <gtest/gtest.h>

#include <iterator>
#include <new>
#include <string>

#include "tests/support/refused_allocations.h"

namespace tolvaran {
namespace {

using Json = nlohmann::ordered_json;
using testing::RefusedAllocations;

// An array of `count` strings too long to live inside their values.
Json long_strings(std::size_t count) {
  Json list = Json::array();
  for (std::size_t i = 0; i < count; ++i)
    list.push_back("a string long enough to live on the heap " + std::to_string(i));
  return list;
}

TEST(JsonMember, AddsMembersWithoutCopyingTheValuesBeforeThem) {
  JsonDocument document;
  json_member(document.json(), "list") = long_strings(1'000);
  {
    // The library's own growth would copy the thousand strings each time the members outgrow their room.
    const RefusedAllocations few(16);
    for (int i = 0; i < 40; ++i) json_member(document.json(), "m" + std::to_string(i)) = i;
  }
  const Json& object = document.json();
  ASSERT_EQ(object.size(), 41u);
  EXPECT_EQ(object.begin().key(), "list");
  EXPECT_EQ(object["list"], long_strings(1'000));
  EXPECT_EQ(std::prev(object.end()).key(), "m39");
  EXPECT_EQ(object["m39"], 39);

  // An existing member is found, not added again.
  json_member(document.json(), "m7") = "seven";
  EXPECT_EQ(document.json().size(), 41u);
  EXPECT_EQ(document.json()["m7"], "seven");
}

TEST(JsonMember, AGrowthCutShortLeavesTheMembersWhereTheyWere) {
  JsonDocument document;
  for (const char* key : {"the first key, too long to be stored inline", "the second key, too long to be stored inline",
                          "the third key, too long to be stored inline", "the fourth key, too long to be stored inline"}) {
    json_member(document.json(), key) = long_strings(3);
  }
  const std::string before = document.json().dump();
  // The longer list, then a copy of each key: failing at each of them in turn.
  for (std::size_t allowed = 0; allowed < 5; ++allowed) {
    SCOPED_TRACE(allowed);
    bool failed = false;
    {
      const RefusedAllocations some(allowed);
      try {
        json_member(document.json(), "x");
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(document.json().dump(), before);
  }
}

TEST(SetJsonMember, ReplacesAContainerWithoutAllocating) {
  JsonDocument document;
  json_member(document.json(), "list") = long_strings(100);
  json_member(document.json(), "after") = true;
  JsonDocument empty(Json::array());
  {
    const RefusedAllocations none(0);
    set_json_member(document.json(), "list", std::move(empty));
  }
  EXPECT_EQ(document.json().dump(), R"({"list":[],"after":true})");
}

TEST(CopyJson, CopiesEveryKindOfValue) {
  const Json values[] = {
      nullptr,
      true,
      -7,
      18'446'744'073'709'551'615u,
      2.5,
      "text",
      Json::array(),
      Json::object(),
      Json::parse(R"({"b":[1,{"z":null,"a":[[],{}]},"s"],"a":{"deep":{"deeper":[-1.5e300]}},"b2":false})"),
  };
  for (const Json& value : values) {
    SCOPED_TRACE(value.dump());
    JsonDocument copy(long_strings(3));  // what the copy replaces
    copy_json(value, copy.json());
    EXPECT_EQ(copy.json(), value);
    EXPECT_EQ(copy.json().dump(), value.dump());  // the members in their order
  }
}

TEST(CopyJson, ACopyCutShortEndsWithoutAllocating) {
  Json original = Json::object();
  for (int i = 0; i < 20; ++i) original["member " + std::to_string(i)] = Json::array({long_strings(5), Json::object()});
  std::size_t needed = 0;
  {
    const RefusedAllocations counting(testing::kPlentyOfAllocations);
    JsonDocument copy;
    copy_json(original, copy.json());
    needed = testing::kPlentyOfAllocations - counting.left();
  }
  for (std::size_t allowed = 0; allowed < needed; ++allowed) {
    SCOPED_TRACE(allowed);
    bool failed = false;
    {
      // The copy ends while memory is still refused.
      const RefusedAllocations some(allowed);
      try {
        JsonDocument copy;
        copy_json(original, copy.json());
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    EXPECT_TRUE(failed);
  }
}

}  // namespace
}  // namespace tolvaran
