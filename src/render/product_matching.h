#pragma once
// Product suggestions beside an answer: catalogue products whose stored keywords meet the
// question's keywords or the keywords of related entity names, scored by fixed weights.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/render/product_catalogue.h"

namespace tolvaran {

struct ProductMatch {
  CatalogueProduct product;          // a copy of the catalogue entry
  std::vector<std::string> matched;  // matched keywords, ascending bytes, no duplicates
  float score = 0;                   // sum of the weights; a whole number above 0

  friend bool operator==(const ProductMatch&, const ProductMatch&) = default;
};

// What is not offered beside an answer: nothing at all when its question asks about risks, and
// no product named after an entity that one of its cautions warns about beside what the question
// names ("ginger" under "Ginger interacts with warfarin" for a question that names warfarin).
struct WithheldProducts {
  bool all = false;
  std::vector<std::string> entities;  // entity names; a qualifier in parentheses is ignored
};

// At most 3 products, best first; none for a question about risks (`withheld.all`, the answer's
// reading), and none whose title holds every keyword of a withheld entity's name.
// `related` are the entity names of the answer's concept-map branches that count more than one.
// Never fails; an empty result is normal.
std::vector<ProductMatch> match_products(const ProductCatalogue& catalogue,
                                         std::string_view question,
                                         std::span<const std::string> related,
                                         const WithheldProducts& withheld = {});

// The vitamins a keyword list speaks of: for "vitamin..." followed by a keyword of 1 to 3
// bytes that starts with a letter, that letter plus its digits when there are at least two
// (b12), else the letter alone (b6 gives b, d3 gives d).
std::vector<std::string> vitamin_tags(std::span<const std::string> keywords);

// For each text with keywords, in order, its keywords joined with single spaces.
std::vector<std::string> keyword_phrases(std::span<const std::string> texts);

// Stable: higher score first, then title in ascending byte order.
void sort_product_matches(std::vector<ProductMatch>& matches);

}  // namespace tolvaran
