/*
 * Chooses between a product's own address and a solutions page derived from its last path segment,
 * falling back to the address whenever no usable slug comes out.
 */
#include "src/render/product_links.h"
#include "base/text/ascii.h"

#include <algorithm>

namespace tolvaran {
namespace {

constexpr std::size_t kLongestSlug = 200;  // bytes
constexpr std::string_view kSolutionsPageSuffix = ".html";

bool is_slug_character(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

ProductLink build_product_link(std::string_view product_url, bool names_condition) {
  const ProductLink unchanged{std::string(product_url), false};
  if (!names_condition) return unchanged;
  // Cutting the query and fragment first exposes trailing slashes: "/products/Omega-3/?v=1"
  // becomes "/products/Omega-3", whose segment gives "omega-3.html".
  std::string_view path = product_url.substr(0, product_url.find_first_of("?#"));
  while (path.ends_with('/')) path.remove_suffix(1);
  const std::size_t last_slash = path.rfind('/');
  const std::string_view segment =
      last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
  if (segment.empty() || segment.size() > kLongestSlug) return unchanged;
  std::string slug(segment);
  std::transform(slug.begin(), slug.end(), slug.begin(), ascii_lower);
  // Must follow the lower-casing, as capitals are not slug characters. A dot, underscore or
  // percent escape also leaves the address unchanged.
  if (!std::all_of(slug.begin(), slug.end(), is_slug_character)) return unchanged;
  std::string url(kSolutionsBaseAddress);
  url.append(slug).append(kSolutionsPageSuffix);
  return ProductLink{std::move(url), true};
}

}  // namespace tolvaran
