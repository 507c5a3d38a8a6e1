/*
 * Turns CSV text into product records with their keywords worked out in advance.
 * build_product_catalogue reads the header record first, maps the known column names to positions,
 * and then walks the remaining records with those positions, so columns may stand in any order and
 * extra ones are ignored. built_in_product_catalogue runs that build once on the compiled-in text
 * and hands out the same object from then on.
 */
#include "src/render/product_catalogue.h"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/render/built_in_assets.h"
#include "src/render/catalogue_csv.h"
#include "src/render/product_keywords.h"

namespace tolvaran {
namespace {

// The UTF-8 byte order mark. Left in place, it would stick to the first header name and keep that
// column from being recognised.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kStartupLineTemplate = "product catalog: {} products (built in)";

// The columns, found by header name; `Column` indexes both tables.
enum Column : std::size_t { kUrl, kTitle, kVendor, kType, kSku, kPrice, kImage, kColumnCount };
// The order must follow `Column`, because find_columns uses the same index for the name and for
// its position.
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "URL", "Title", "Vendor", "Type", "Variant SKU", "Variant Price", "Image Src"};

using ColumnPositions = std::array<std::optional<std::size_t>, kColumnCount>;

ColumnPositions find_columns(const std::vector<std::string>& header) {
  ColumnPositions positions;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (equals_ignoring_ascii_case(trim_white_space(header[i]), kColumnNames[column])) {
        positions[column] = i;
        // When a header name occurs twice, the leftmost column is used.
        break;
      }
    }
  }
  return positions;
}

// The cleaned field of `column`, or empty when the column is absent or the row too short.
std::string field_at(const std::vector<std::string>& fields, const ColumnPositions& positions,
                     Column column) {
  const std::optional<std::size_t> at = positions[column];
  if (!at || *at >= fields.size()) return {};
  return clean_catalogue_field(fields[*at]);
}

}  // namespace

Result<ProductCatalogue> build_product_catalogue(std::string_view csv) {
  if (csv.starts_with(kByteOrderMark)) csv.remove_prefix(kByteOrderMark.size());
  const std::optional<std::string> header = next_csv_record(csv);
  if (!header) return fail(std::string(kCatalogueEmptyMessage));
  const ColumnPositions positions = find_columns(split_csv_fields(*header));
  // These two checks must precede the loop, which dereferences the URL position without testing
  // it.
  if (!positions[kUrl]) return fail(std::string(kCatalogueNoUrlMessage));
  if (!positions[kTitle]) return fail(std::string(kCatalogueNoTitleMessage));

  ProductCatalogue catalogue;
  // Relies on next_csv_record moving `csv` past the record it returns, the header included.
  while (const std::optional<std::string> record = next_csv_record(csv)) {
    if (trim_white_space(*record).empty()) continue;
    const std::vector<std::string> fields = split_csv_fields(*record);
    if (*positions[kUrl] >= fields.size()) continue;
    CatalogueProduct product;
    product.title = field_at(fields, positions, kTitle);
    product.url = field_at(fields, positions, kUrl);
    // Tested after cleaning, so a cell that cleans down to nothing counts as missing. The other
    // fields may stay empty.
    if (product.title.empty() || product.url.empty()) continue;
    product.vendor = field_at(fields, positions, kVendor);
    product.kind = field_at(fields, positions, kType);
    product.sku = field_at(fields, positions, kSku);
    product.price = field_at(fields, positions, kPrice);
    product.image = field_at(fields, positions, kImage);
    // Stored with the product so that matching a question need not tokenize every title again.
    product.title_keywords = extract_keywords(product.title);
    product.kind_keywords = extract_keywords(product.kind);
    catalogue.push_back(std::move(product));
  }
  return catalogue;
}

const ProductCatalogue& built_in_product_catalogue() {
  // A function-local static is initialised once even when several threads arrive together.
  // value_or discards the error text, so a failed build shows up only as an empty catalogue.
  static const ProductCatalogue catalogue =
      build_product_catalogue(built_in_catalogue_csv()).value_or(ProductCatalogue{});
  return catalogue;
}

std::string catalogue_startup_line(std::size_t product_count) {
  return fmt::format(fmt::runtime(kStartupLineTemplate), product_count);
}

}  // namespace tolvaran
