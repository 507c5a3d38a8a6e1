/*
 * Turns one answered question into the reply text and, in the same pass, into the JSON values the
 * endpoint attaches to it. Products are gathered first, because the text shows them whether or not
 * facts were found. With facts, the text then grows banner by banner, and the citation numbers are
 * positions in one grouped list that the answer layout receives as well. The answer document is
 * put together last from what either branch left behind, so it has the same members in both cases.
 */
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
// Stands in the text for a source that has a title but no address; the JSON objects keep the empty
// address as it is.
constexpr std::string_view kNoUrl = "none on record (a book or document, not a web page)";

struct ChatProducts {
  std::string text;  // the related-products block, empty without products
  JsonDocument objects{Json::array()};
};

// Builds the text block and the JSON array in step, one entry in each per suggestion. The products
// withheld for the question's risks are handed to the suggestion step, so nothing has to be
// filtered here.
ChatProducts chat_products(std::string_view question, const ConceptMap& concept_map,
                           std::span<const SummarySection> summary, const ProductCatalogue& catalogue,
                           const RiskReading& risks) {
  ChatProducts products;
  for (const ProductSuggestion& suggestion :
       suggest_products(catalogue, question, concept_map, summary, withheld_products(risks))) {
    const CatalogueProduct& product = suggestion.match.product;
    const ProductLink& link = suggestion.link;
    // This reference points into the array and may dangle once the next product is appended, so it
    // is not used beyond its own pass.
    Json& object = products.objects.json().emplace_back(Json::object());
    json_member(object, "title") = product.title;
    // The link chosen for the suggestion is the address shown in the text; the product's own
    // address goes out separately as store_url.
    json_member(object, "url") = link.url;
    json_member(object, "landing_page") = link.landing_page;
    json_member(object, "store_url") = product.url;
    json_member(object, "price") = product.price;
    json_member(object, "vendor") = product.vendor;
    json_member(object, "image") = product.image;

    products.text += fmt::format("  {}\n", product.title);
    // Without a price the text drops the line, while the JSON object still carries the member with
    // an empty value.
    if (!product.price.empty()) products.text += fmt::format("    {}\n", product.price);
    products.text += fmt::format("    {}\n\n", link.url);
  }
  // The banner goes in afterwards, once at least one product is known. Empty text therefore means
  // no products, which the nothing-found branch relies on.
  if (!products.text.empty()) products.text.insert(0, kProductsBanner);
  return products;
}

// Writes the citation's numbered entry to `text` and its document objects to `documents`. An
// entry with neither title nor address is skipped but keeps its position, so the label after it
// is "also stated in".
void write_citation(std::string& text, std::size_t number, const CitedFact& cited, Json& documents) {
  // For citation 2 with one source titled Atlas and no address, this gives "2. " and the
  // statement, then "source: Atlas", then "url: " and the none-on-record wording.
  text += fmt::format("{}. {}", number, cited.statement);
  documents = Json::array();
  for (std::size_t position = 0; position < cited.sources.size(); ++position) {
    const CitedSource& source = cited.sources[position];
    if (source.title.empty() && source.url.empty()) continue;
    const std::string_view label = position == 0 ? "source" : "also stated in";
    text += fmt::format("\n   {}: {}", label, source.title.empty() ? std::string_view("(untitled)") : source.title);
    text += fmt::format("\n   url: {}", source.url.empty() ? kNoUrl : std::string_view(source.url));
    Json& document = documents.emplace_back(Json::object());
    json_member(document, "title") = source.title;
    json_member(document, "url") = source.url;
  }
  // The quote is cut by characters, not bytes, to the same length as the quote member in the
  // answer document. The blank line below ends the entry with or without a quote.
  if (!cited.quote.empty()) text += fmt::format("\n   \"{}\"", first_chars(cited.quote, kChatQuoteChars));
  text += "\n\n";
}

// Gives null for empty text, so a client can tell a summary that is absent from one that has
// words.
Json nullable_text(std::string_view text) { return text.empty() ? Json(nullptr) : Json(std::string(text)); }

}  // namespace

ChatAnswer render_chat_answer(std::string_view question, std::span<const SupportingFact> facts, bool matched,
                              const ConceptMap& concept_map, std::span<const SummarySection> summary,
                              std::uint16_t web_port, const ProductCatalogue& catalogue,
                              const AnswerReading& reading) {
  ChatProducts products = chat_products(question, concept_map, summary, catalogue, reading.risks);
  ChatAnswer answer;
  Json& sources = answer.sources.json() = Json::array();
  JsonDocument fact_objects(Json::array());
  std::string message;
  // Stays null unless a summary is written below; the answer text, by contrast, stays an empty
  // string when there is none.
  Json summary_value = nullptr;
  std::string answer_text;

  // Without facts the reply has no citations and no concept map section, and the citation and fact
  // arrays stay empty rather than null.
  if (facts.empty()) {
    answer.text = fmt::format(fmt::runtime(kNothingFound), question);
    if (!products.text.empty()) answer.text += "\n" + products.text;
    message = fmt::format(fmt::runtime(kNothingFoundMessage), question);
  } else {
    std::string& text = answer.text;
    // A failed match changes the wording, not the content: the facts are listed either way. The
    // count is of facts before grouping, so it can differ from the last citation number.
    text = matched ? fmt::format(fmt::runtime(kMatchedOpening), facts.size())
                   : fmt::format(fmt::runtime(kUnmatchedOpening), question);
    message = matched ? fmt::format(fmt::runtime(kMatchedMessage), facts.size())
                      : fmt::format(fmt::runtime(kUnmatchedMessage), question);

    // The layout and the numbered list below both take this one vector. Reordering or filtering it
    // for one of them would make the [n] marks point at the wrong facts.
    const std::vector<CitedFact> citations = group_cited_facts(facts);
    if (!summary.empty()) {
      const std::string summary_text = format_sources(summary, kChatSourceLimit);
      text += kSummaryBanner;
      text += summary_text;
      summary_value = nullable_text(trim_white_space(summary_text));
    }
    const std::string rendered =
        render_text(layout_answer(concept_map.center, citations, reading));
    // An empty rendering adds nothing, which keeps stray blank lines out from under the banner
    // that follows.
    if (!rendered.empty()) text += rendered + "\n\n";
    answer_text = trim_white_space(rendered);

    text += kFactsBanner;
    for (std::size_t i = 0; i < citations.size(); ++i) {
      const CitedFact& cited = citations[i];
      Json& fact = fact_objects.json().emplace_back(Json::object());
      json_member(fact, "citation") = i + 1;
      json_member(fact, "statement") = cited.statement;
      // write_citation fills this member in place, and the finished array is then copied into the
      // citation object, so both list the same documents.
      Json& documents = json_member(fact, "sources");
      write_citation(text, i + 1, cited, documents);

      Json& citation = sources.emplace_back(Json::object());
      json_member(citation, "citation") = i + 1;
      json_member(citation, "statement") = cited.statement;
      json_member(citation, "title") = cited.source;
      json_member(citation, "url") = cited.source_url;
      copy_json(documents, json_member(citation, "documents"));
      // Last, as adding a member may move the ones before it.
      if (!cited.quote.empty()) json_member(fact, "quote") = std::string(first_chars(cited.quote, kChatQuoteChars));
    }
    text += products.text;
    text += kConceptMapBanner;
    text += fmt::format(fmt::runtime(kConceptMapLine), web_port);
    text += kConceptMapHint;
  }

  Json& document = answer.document.json() = Json::object();
  json_member(document, "question") = std::string(question);
  json_member(document, "found") = !facts.empty();
  // The matched flag counts only together with facts, so the document never reports a matched
  // topic beside found being false.
  json_member(document, "matched_topic") = !facts.empty() && matched;
  json_member(document, "message") = std::move(message);
  json_member(document, "summary") = std::move(summary_value);
  json_member(document, "answer") = std::move(answer_text);
  set_json_member(document, "facts", std::move(fact_objects));
  // Copied here because the original array is moved into the answer two lines below; swapping the
  // two steps would leave the document without its products.
  copy_json(products.objects.json(), json_member(document, "products"));
  json_member(document, "concept_map_url") = fmt::format(fmt::runtime(kConceptMapUrl), web_port);
  answer.products = std::move(products.objects);
  return answer;
}

}  // namespace tolvaran
