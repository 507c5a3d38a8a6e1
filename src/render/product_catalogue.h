#pragma once
// The product catalogue: built once at start-up from the compiled-in CSV text and then only
// read, by any number of threads, apart from the knowledge base.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tolvaran {

struct CatalogueProduct {
  std::string title;   // cleaned, never empty
  std::string url;     // the product's page in the store, cleaned, never empty
  std::string vendor;  // empty when missing
  std::string kind;    // product type; empty when missing
  std::string sku;     // variant stock-keeping code; empty when missing
  std::string price;   // as written after cleaning, never parsed; empty when missing
  std::string image;   // address of the product image; empty when missing
  std::vector<std::string> title_keywords;  // extract_keywords(title)
  std::vector<std::string> kind_keywords;   // extract_keywords(kind)

  friend bool operator==(const CatalogueProduct&, const CatalogueProduct&) = default;
};

// Products in row order; nothing sorted, merged or de-duplicated.
using ProductCatalogue = std::vector<CatalogueProduct>;

// Error texts of the build.
inline constexpr std::string_view kCatalogueEmptyMessage = "empty CSV";
inline constexpr std::string_view kCatalogueNoUrlMessage = "CSV has no URL column";
inline constexpr std::string_view kCatalogueNoTitleMessage = "CSV has no Title column";

// Fails only when the text has no header record or the header lacks URL or Title; product
// rows that are blank, too short or without URL or title are skipped.
Result<ProductCatalogue> build_product_catalogue(std::string_view csv);

// The catalogue built from the compiled-in CSV on first use, shared read-only afterwards;
// empty when the compiled-in text fails to build.
const ProductCatalogue& built_in_product_catalogue();

// "product catalog: {} products (built in)", the line the shell prints at start-up.
std::string catalogue_startup_line(std::size_t product_count);

}  // namespace tolvaran
