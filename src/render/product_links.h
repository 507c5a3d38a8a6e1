#pragma once
// Where a product suggestion points: the product's own page in the store, or, when the answer
// names a health condition, the publisher's solutions page for that product.
#include <string>
#include <string_view>

namespace tolvaran {

// The publisher's solutions pages; a page is this base, the product's slug and ".html".
inline constexpr std::string_view kSolutionsBaseAddress = "https://example.org/solutions/";

struct ProductLink {
  std::string url;
  bool landing_page = false;  // true when `url` is the solutions page

  friend bool operator==(const ProductLink&, const ProductLink&) = default;
};

// With the condition flag on, the solutions page of the address's last path segment (query and
// fragment cut, trailing slashes dropped, ASCII lower-cased); the address unchanged when the
// flag is off or the segment is empty, over 200 bytes or not made of a-z, 0-9 and "-".
ProductLink build_product_link(std::string_view product_url, bool names_condition);

}  // namespace tolvaran
