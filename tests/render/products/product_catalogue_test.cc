/*
 * Builds product catalogues from CSV text and checks what each row becomes. The first line is read
 * as the header, which places the columns by name; after that, a row is kept if its address and
 * title are not empty once cleaned. A bad header fails the whole build with a fixed message, while
 * a bad row is just left out. The last test holds the catalogue compiled into the program to
 * stricter rules than the builder does.
 */
#include "src/render/product_catalogue.h"

#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/render/built_in_assets.h"
#include "src/render/cover_pack.h"
#include "src/render/product_links.h"

namespace tolvaran {
namespace {

using ::testing::ElementsAre;

// The spaces around "Variant Price" matter: a price is read through this header below, so header
// names must be trimmed before they are compared.
constexpr std::string_view kHeader = "URL,Title,Vendor,Type,Variant SKU, Variant Price ,Image Src\r\n";

// For input that must build: a failure is reported with its message, and the empty catalogue
// returned then lets the caller's own size check stop the test.
ProductCatalogue build(std::string_view csv) {
  Result<ProductCatalogue> catalogue = build_product_catalogue(csv);
  EXPECT_TRUE(catalogue.has_value()) << catalogue.error().message;
  return catalogue.value_or(ProductCatalogue{});
}

TEST(BuildProductCatalogue, ReadsTheSuppliedDialect) {
  // The three leading bytes are the UTF-8 byte order mark. Left in place, they would become part
  // of the first header name and the URL column would not be found.
  const std::string csv = "\xEF\xBB\xBF" + std::string(kHeader) +
                          "https://shop.example.com/products/oil,\"Oil, 8 oz\",Quillon,Herbal Oil,"
                          "'QN-1, $4.50 ,https://cdn.example.net/oil.jpg\r\n";
  const ProductCatalogue catalogue = build(csv);
  ASSERT_EQ(catalogue.size(), 1u);
  const CatalogueProduct& p = catalogue[0];
  EXPECT_EQ(p.url, "https://shop.example.com/products/oil");
  EXPECT_EQ(p.title, "Oil, 8 oz");
  EXPECT_EQ(p.vendor, "Quillon");
  EXPECT_EQ(p.kind, "Herbal Oil");
  EXPECT_EQ(p.sku, "QN-1");
  EXPECT_EQ(p.price, "$4.50");
  EXPECT_EQ(p.image, "https://cdn.example.net/oil.jpg");
  // Of "Oil, 8 oz" just "oil" is kept, in lower case; the amount and its unit are dropped.
  EXPECT_THAT(p.title_keywords, ElementsAre("oil"));
  EXPECT_THAT(p.kind_keywords, ElementsAre("herbal", "oil"));
}

TEST(BuildProductCatalogue, FindsColumnsByNameInAnyOrder) {
  const ProductCatalogue catalogue = build(
      "extra, TITLE ,Image Src, url ,title\n"
      "x,Chia Seeds,img,https://shop.example.com/chia,ignored\n");
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0].title, "Chia Seeds");  // the first matching header field wins
  EXPECT_EQ(catalogue[0].url, "https://shop.example.com/chia");
  EXPECT_EQ(catalogue[0].image, "img");
  EXPECT_EQ(catalogue[0].vendor, "");  // no such column
  EXPECT_EQ(catalogue[0].price, "");
}

TEST(BuildProductCatalogue, SkipsMalformedRowsAndKeepsTheRest) {
  // Eight rows go in and three come out. The short row ends after Type, so its sku, price and
  // image are empty, which is no error. The last two are the same row twice and both stay, so a
  // caller that needs distinct products must remove repeats itself.
  const ProductCatalogue catalogue = build(
      std::string(kHeader) +
      "   \r\n"                                                   // blank
      "\r\n"                                                      // empty
      "https://shop.example.com/a,\"Apple \"\"Mother\"\" Vinegar\",V,Vinegar\r\n"  // short row
      "https://shop.example.com/b,' \r\n"                         // title cleans to nothing
      " ' ,Title without address\r\n"                             // url cleans to nothing
      "https://shop.example.com/c\r\n"                            // no title field at all
      "https://shop.example.com/d,\"Two\r\nLines\",V,T,'9, 1 ,i\r\n"
      "https://shop.example.com/d,\"Two\r\nLines\",V,T,'9, 1 ,i\r\n");  // repeated, kept twice
  ASSERT_EQ(catalogue.size(), 3u);
  EXPECT_EQ(catalogue[0].title, "Apple \"Mother\" Vinegar");
  EXPECT_EQ(catalogue[0].kind, "Vinegar");
  EXPECT_EQ(catalogue[0].sku, "");
  EXPECT_EQ(catalogue[0].image, "");
  EXPECT_EQ(catalogue[1].title, "Two\nLines");
  EXPECT_EQ(catalogue[1].sku, "9");
  EXPECT_EQ(catalogue[1].price, "1");
  EXPECT_EQ(catalogue[1], catalogue[2]);
}

TEST(BuildProductCatalogue, FailsOnlyOnTheHeader) {
  struct Case {
    std::string_view csv;
    std::string_view message;
  };
  const Case cases[] = {
      {"", kCatalogueEmptyMessage},
      {"\xEF\xBB\xBF", kCatalogueEmptyMessage},
      {"\r\nURL,Title\r\n", kCatalogueNoUrlMessage},  // the blank first line is the header
      {"Title,Vendor\nx,y\n", kCatalogueNoUrlMessage},
      {"Vendor,Price\n", kCatalogueNoUrlMessage},  // neither: URL is checked first
      {"URL,Vendor\nu,v\n", kCatalogueNoTitleMessage},
  };
  for (const Case& c : cases) {
    const Result<ProductCatalogue> catalogue = build_product_catalogue(c.csv);
    ASSERT_FALSE(catalogue.has_value()) << c.csv;
    EXPECT_EQ(catalogue.error().message, c.message) << c.csv;
  }
  // The cases above compare with the constants, so these lines are what fix the wording itself.
  EXPECT_EQ(kCatalogueEmptyMessage, "empty CSV");
  EXPECT_EQ(kCatalogueNoUrlMessage, "CSV has no URL column");
  EXPECT_EQ(kCatalogueNoTitleMessage, "CSV has no Title column");
  EXPECT_TRUE(build(kHeader).empty());  // a header alone is an empty catalogue
}

TEST(BuiltInCatalogue, HoldsEveryCompiledInRowCleaned) {
  const ProductCatalogue& catalogue = built_in_product_catalogue();
  EXPECT_EQ(&catalogue, &built_in_product_catalogue());  // built once, shared
  ASSERT_EQ(catalogue, build(built_in_catalogue_csv()));
  // One product per data line of the CSV, none with a quoted line break.
  std::size_t lines = 0;
  // Each line feed adds 1. The count works only if the last row ends in a line feed too; one is
  // then taken off for the header.
  for (char c : built_in_catalogue_csv()) lines += c == '\n';
  EXPECT_EQ(catalogue.size(), lines - 1);
  for (const CatalogueProduct& p : catalogue) {
    EXPECT_TRUE(p.url.starts_with("https://shop.example.com/products/")) << p.url;
    // Every picture is one the program serves itself, so showing a product fetches nothing from elsewhere.
    EXPECT_TRUE(serve_cover(p.image).has_value()) << p.image;
    EXPECT_TRUE(p.price.starts_with('$')) << p.price;
    EXPECT_FALSE(p.sku.starts_with('\'')) << p.sku;
    EXPECT_FALSE(p.title_keywords.empty()) << p.title;
    EXPECT_TRUE(build_product_link(p.url, true).landing_page) << p.url;
  }
  EXPECT_EQ(catalogue_startup_line(catalogue.size()),
            "product catalog: " + std::to_string(catalogue.size()) + " products (built in)");
}

}  // namespace
}  // namespace tolvaran
