#pragma once
// The products suggested beside an answer, each with the link it gets: the page's answer
// document and the chat reply write them in their own forms.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/compose/summary_composition.h"
#include "src/answer/map/concept_map.h"
#include "src/answer/facts/risk_reading.h"
#include "src/render/product_catalogue.h"
#include "src/render/product_links.h"
#include "src/render/product_matching.h"

namespace tolvaran {

struct ProductSuggestion {
  ProductMatch match;
  ProductLink link;
};

// At most three, best first: matched on the question and the concept words, linked to the
// solutions page when the question or else the summary names a condition; none of what
// `withheld` holds back (the answer's reading of risks and cautions).
std::vector<ProductSuggestion> suggest_products(const ProductCatalogue& catalogue, std::string_view question,
                                                const ConceptMap& concept_map, std::span<const SummarySection> summary,
                                                const WithheldProducts& withheld);

// What the answer's reading of risks holds back; it refers to `risks`, which must outlive it.
WithheldProducts withheld_products(const RiskReading& risks);

// Labels of the branches that weigh at least 2, in branch order: the extra words for product
// matching.
std::vector<std::string> collect_concept_words(std::span<const ConceptBranch> branches);

}  // namespace tolvaran
