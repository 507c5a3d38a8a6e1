#include "src/serve/chat_answer.h"

#include <vector>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "src/render/text_rendering.h"
#include "src/serve/product_suggestions.h"
#include "src/serve/query_route.h"
#include "src/shell/console_style.h"

namespace tolvaran {

namespace {

constexpr std::string_view kNothingFound = "I have no stored knowledge matching: {}\n";
constexpr std::string_view kNothingFoundMessage = "No stored knowledge matches: {}";
constexpr std::string_view kMatchedOpening = "Based on {} stored fact(s):\n\n";
constexpr std::string_view kMatchedMessage = "Based on {} stored fact(s).";
constexpr std::string_view kUnmatchedOpening =
    "I have no stored entity matching \"{}\". The closest related facts are below, but they may not answer the "
    "question:\n\n";
constexpr std::string_view kUnmatchedMessage =
    "No stored topic matches \"{}\". The closest related facts are given; they may not answer the question.";
constexpr std::string_view kSummaryBanner = "--- summary ---\n\n";
constexpr std::string_view kFactsBanner = "--- supporting facts (numbers match the [n] citations above) ---\n\n";
constexpr std::string_view kProductsBanner = "--- related products ---\n\n";
constexpr std::string_view kConceptMapBanner = "--- concept map ---\n\n";
constexpr std::string_view kConceptMapLine = "  http://127.0.0.1:{}/\n";
constexpr std::string_view kConceptMapHint = "  (open in a browser for the visual mind map)\n";
constexpr std::string_view kConceptMapUrl = "http://127.0.0.1:{}/";
constexpr std::string_view kNoUrl = "none on record (a book or document, not a web page)";

struct ChatProducts {
  std::string text;  // the related-products block, empty without products
  Json objects = Json::array();
};

ChatProducts chat_products(std::string_view question, const ConceptMap& concept_map,
                           std::span<const SummarySection> summary, const ProductCatalogue& catalogue,
                           const RiskReading& risks) {
  ChatProducts products;
  for (const ProductSuggestion& suggestion :
       suggest_products(catalogue, question, concept_map, summary, withheld_products(risks))) {
    const CatalogueProduct& product = suggestion.match.product;
    const ProductLink& link = suggestion.link;
    Json object = Json::object();
    object["title"] = product.title;
    object["url"] = link.url;
    object["landing_page"] = link.landing_page;
    object["store_url"] = product.url;
    object["price"] = product.price;
    object["vendor"] = product.vendor;
    object["image"] = product.image;
    products.objects.push_back(std::move(object));

    products.text += fmt::format("  {}\n", product.title);
    if (!product.price.empty()) products.text += fmt::format("    {}\n", product.price);
    products.text += fmt::format("    {}\n\n", link.url);
  }
  if (!products.text.empty()) products.text.insert(0, kProductsBanner);
  return products;
}

// Writes the citation's numbered entry to `text` and gives its document objects. An entry with
// neither title nor address is skipped but keeps its position, so the label after it is
// "also stated in".
Json write_citation(std::string& text, std::size_t number, const CitedFact& cited) {
  text += fmt::format("{}. {}", number, cited.statement);
  Json documents = Json::array();
  for (std::size_t position = 0; position < cited.sources.size(); ++position) {
    const CitedSource& source = cited.sources[position];
    if (source.title.empty() && source.url.empty()) continue;
    const std::string_view label = position == 0 ? "source" : "also stated in";
    text += fmt::format("\n   {}: {}", label, source.title.empty() ? std::string_view("(untitled)") : source.title);
    text += fmt::format("\n   url: {}", source.url.empty() ? kNoUrl : std::string_view(source.url));
    Json document = Json::object();
    document["title"] = source.title;
    document["url"] = source.url;
    documents.push_back(std::move(document));
  }
  if (!cited.quote.empty()) text += fmt::format("\n   \"{}\"", first_chars(cited.quote, kChatQuoteChars));
  text += "\n\n";
  return documents;
}

Json nullable_text(std::string_view text) { return text.empty() ? Json(nullptr) : Json(std::string(text)); }

}  // namespace

ChatAnswer render_chat_answer(std::string_view question, std::span<const SupportingFact> facts, bool matched,
                              const ConceptMap& concept_map, std::span<const SummarySection> summary,
                              std::uint16_t web_port, const ProductCatalogue& catalogue,
                              const AnswerReading& reading) {
  ChatProducts products = chat_products(question, concept_map, summary, catalogue, reading.risks);
  ChatAnswer answer;
  answer.sources = Json::array();
  Json fact_objects = Json::array();
  std::string message;
  Json summary_value = nullptr;
  std::string answer_text;

  if (facts.empty()) {
    answer.text = fmt::format(fmt::runtime(kNothingFound), question);
    if (!products.text.empty()) answer.text += "\n" + products.text;
    message = fmt::format(fmt::runtime(kNothingFoundMessage), question);
  } else {
    std::string& text = answer.text;
    text = matched ? fmt::format(fmt::runtime(kMatchedOpening), facts.size())
                   : fmt::format(fmt::runtime(kUnmatchedOpening), question);
    message = matched ? fmt::format(fmt::runtime(kMatchedMessage), facts.size())
                      : fmt::format(fmt::runtime(kUnmatchedMessage), question);

    const std::vector<CitedFact> citations = group_cited_facts(facts);
    if (!summary.empty()) {
      const std::string summary_text = format_sources(summary, kChatSourceLimit);
      text += kSummaryBanner;
      text += summary_text;
      summary_value = nullable_text(trim_white_space(summary_text));
    }
    const std::string rendered =
        render_text(layout_answer(concept_map.center, citations, reading));
    if (!rendered.empty()) text += rendered + "\n\n";
    answer_text = trim_white_space(rendered);

    text += kFactsBanner;
    for (std::size_t i = 0; i < citations.size(); ++i) {
      const CitedFact& cited = citations[i];
      const Json documents = write_citation(text, i + 1, cited);

      Json fact = Json::object();
      fact["citation"] = i + 1;
      fact["statement"] = cited.statement;
      fact["sources"] = documents;
      if (!cited.quote.empty()) fact["quote"] = std::string(first_chars(cited.quote, kChatQuoteChars));
      fact_objects.push_back(std::move(fact));

      Json citation = Json::object();
      citation["citation"] = i + 1;
      citation["statement"] = cited.statement;
      citation["title"] = cited.source;
      citation["url"] = cited.source_url;
      citation["documents"] = documents;
      answer.sources.push_back(std::move(citation));
    }
    text += products.text;
    text += kConceptMapBanner;
    text += fmt::format(fmt::runtime(kConceptMapLine), web_port);
    text += kConceptMapHint;
  }

  Json& document = answer.document;
  document = Json::object();
  document["question"] = std::string(question);
  document["found"] = !facts.empty();
  document["matched_topic"] = !facts.empty() && matched;
  document["message"] = std::move(message);
  document["summary"] = std::move(summary_value);
  document["answer"] = std::move(answer_text);
  document["facts"] = std::move(fact_objects);
  document["products"] = products.objects;
  document["concept_map_url"] = fmt::format(fmt::runtime(kConceptMapUrl), web_port);
  answer.products = std::move(products.objects);
  return answer;
}

}  // namespace tolvaran
