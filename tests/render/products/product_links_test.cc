/*
 * Checks how a product address turns into a link. With the condition flag set, the last path
 * segment is lower-cased and placed between kSolutionsBaseAddress and ".html"; without the flag,
 * or when no usable slug comes out, the address is returned as it was and the link's own flag is
 * false. Comparing whole ProductLink values checks the url and that flag together.
 */
#include "src/render/product_links.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

TEST(BuildProductLink, LinksToTheSolutionsPageOnlyForACondition) {
  const std::string address = "https://shop.example.com/products/Turmeric-Root-Powder?variant=7#reviews";
  EXPECT_EQ(build_product_link(address, true),
            (ProductLink{std::string(kSolutionsBaseAddress) + "turmeric-root-powder.html", true}));
  EXPECT_EQ(build_product_link(address, false), (ProductLink{address, false}));
  EXPECT_TRUE(kSolutionsBaseAddress.ends_with("/solutions/"));
}

// Trailing slashes are skipped however many there are, and an address without a slash is itself
// the segment. The 200-letter case is the longest slug accepted.
TEST(BuildProductLink, DerivesTheSlugFromTheLastPathSegment) {
  const std::string base(kSolutionsBaseAddress);
  const std::pair<std::string, std::string> cases[] = {
      {"https://shop.example.com/products/abc/", base + "abc.html"},
      {"https://shop.example.com/products/abc///", base + "abc.html"},
      {"abc", base + "abc.html"},
      {"/products/ABC-123#x?y", base + "abc-123.html"},
      {"/products/a?b/c", base + "a.html"},  // the query goes before the slash is looked for
      {"/x/" + std::string(200, 'a'), base + std::string(200, 'a') + ".html"},
  };
  for (const auto& [address, url] : cases) {
    EXPECT_EQ(build_product_link(address, true), (ProductLink{url, true})) << address;
  }
}

// A character outside letters, digits and hyphens rejects the whole slug instead of being
// stripped. 201 letters is one past the limit, and the last four addresses have an empty segment.
TEST(BuildProductLink, KeepsTheAddressWhenNoSlugCanBeMade) {
  const std::string unusable[] = {
      "https://shop.example.com/products/abc_def",
      "https://shop.example.com/products/abc.html",
      "https://shop.example.com/products/100%25",
      "https://shop.example.com/products/caf\u00E9",
      "https://shop.example.com/products/" + std::string(201, 'a'),
      "",
      "///",
      "?only-a-query",
      "/#frag",
  };
  for (const std::string& address : unusable) {
    EXPECT_EQ(build_product_link(address, true), (ProductLink{address, false})) << address;
  }
}

}  // namespace
}  // namespace tolvaran
