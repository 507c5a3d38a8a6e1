#pragma once
// Small knowledge bases and catalogues for the question endpoints' tests.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/answer/facts/supporting_fact.h"
#include "src/render/product_catalogue.h"
#include "src/render/product_keywords.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {

// A book whose cover the compiled-in pack carries.
inline constexpr std::string_view kCoveredBookAddress = "https://books.example.org/book/kitchen-herbs-handbook";

// Ginger and its facts: two of them state one claim in two sources, so the answer has
// more supporting facts than citations; one source is a book with a cover, one has no address.
inline std::vector<writer::ModuleDescription> ginger_modules() {
  writer::ModuleDescription herbs =
      module_description("herbs", {"ginger", "nausea", "gingerol"}, {},
                         {{"TREATS_CONDITION", {"treats", "help with"}}, {"CONTAINS", {"contains"}}});
  herbs.sources = {{"Kitchen herbs handbook", std::string(kCoveredBookAddress)}, {"Ginger review", ""}};
  herbs.facts = {
      {"ginger", "TREATS_CONDITION", "nausea", 0.9, 1, 0, "Ginger may ease nausea."},
      {"ginger", "CONTAINS", "gingerol", 1.0, 1, 1, "Ginger contains gingerol."},
      {"ginger", "TREATS_CONDITION", "nausea", 0.5, 1, 1, "Ginger may ease nausea."},
  };
  const auto sentence = nlohmann::json::array({"Ginger is widely used against nausea.", nlohmann::json::array({0})});
  herbs.summaries = {{"t\x1Fginger\x1F" "does", nlohmann::json{{"s", nlohmann::json::array({sentence})}}.dump()}};
  return {herbs};
}

inline CatalogueProduct catalogue_product(std::string title, std::string url, std::string price = "") {
  CatalogueProduct product;
  product.title_keywords = extract_keywords(title);
  product.title = std::move(title);
  product.url = std::move(url);
  product.vendor = "Herb House";
  product.kind = "Tea";
  product.sku = "GT-1";
  product.price = std::move(price);
  product.image = "https://shop.example.com/ginger.jpg";
  product.kind_keywords = extract_keywords(product.kind);
  return product;
}

inline SupportingFact supporting_fact(std::string statement, float score, std::string source = "",
                                      std::string source_url = "", std::string subject = "",
                                      std::string relation = "", std::string object = "") {
  SupportingFact fact;
  fact.statement = std::move(statement);
  fact.score = score;
  fact.source = std::move(source);
  fact.source_url = std::move(source_url);
  fact.subject = std::move(subject);
  fact.relation = std::move(relation);
  fact.object = std::move(object);
  return fact;
}

}  // namespace tolvaran::testing
