/*
 * Chooses the products shown beside an answer and gives each its link. The question and the
 * heavier concept-map labels drive the matching, and the reading of risks decides what is held
 * back. The order of the matches is kept.
 */
#include "src/serve/product_suggestions.h"

#include "src/render/condition_vocabulary.h"

namespace tolvaran {

std::vector<ProductSuggestion> suggest_products(const ProductCatalogue& catalogue, std::string_view question,
                                                const ConceptMap& concept_map, std::span<const SummarySection> summary,
                                                const WithheldProducts& withheld) {
  const std::vector<std::string> concept_words = collect_concept_words(concept_map.branches);
  // Decided once per answer, so every link is built with the same flag.
  const bool names_condition = answer_names_condition(question, summary);
  std::vector<ProductSuggestion> suggestions;
  for (ProductMatch& match : match_products(catalogue, question, concept_words, withheld)) {
    // The link must be built before the next line moves the match away, as it reads the product's
    // address.
    ProductLink link = build_product_link(match.product.url, names_condition);
    suggestions.push_back({std::move(match), std::move(link)});
  }
  return suggestions;
}

WithheldProducts withheld_products(const RiskReading& risks) {
  WithheldProducts withheld{.all = risks.about_risks || risks.withholds_products, .entities = risks.cautioned};
  withheld.entities.insert(withheld.entities.end(), risks.unheld.begin(), risks.unheld.end());
  return withheld;
}

std::vector<std::string> collect_concept_words(std::span<const ConceptBranch> branches) {
  std::vector<std::string> words;
  // Branches with counts 3, 1 and 2 give the labels of the first and third.
  for (const ConceptBranch& branch : branches)
    if (branch.count >= 2) words.push_back(branch.entity);
  return words;
}

}  // namespace tolvaran
