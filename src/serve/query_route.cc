#include "src/serve/query_route.h"

#include "base/text/hex.h"
#include "base/text/unicode.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "src/render/condition_vocabulary.h"
#include "src/render/cover_pack.h"
#include "src/render/product_links.h"
#include "src/render/product_matching.h"
#include "src/render/text_rendering.h"
#include "src/serve/page_routes.h"

namespace tolvaran {

namespace {

constexpr std::string_view kMissingQuestion = "missing ?q=";
constexpr std::string_view kQueryFailed = "query failed: ";

// The text between the target's first '?' and the next '?' (or the end); empty without '?'.
std::string_view query_string(std::string_view target) {
  const std::size_t start = target.find('?');
  if (start == std::string_view::npos) return {};
  const std::string_view rest = target.substr(start + 1);
  return rest.substr(0, rest.find('?'));
}

// The rest of the first '&'-separated piece that begins with "q=".
std::optional<std::string_view> raw_q_value(std::string_view query) {
  while (true) {
    const std::size_t end = query.find('&');
    const std::string_view piece = query.substr(0, end);
    if (piece.starts_with("q=")) return piece.substr(2);
    if (end == std::string_view::npos) return std::nullopt;
    query.remove_prefix(end + 1);
  }
}

std::string percent_decode(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < raw.size() && hex_digit_value(raw[i + 1]) >= 0 &&
               hex_digit_value(raw[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_digit_value(raw[i + 1]) * 16 + hex_digit_value(raw[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

Json documents_of(std::span<const SummarySource> sources) {
  Json documents = Json::array();
  for (const SummarySource& source : sources) documents.push_back(make_cover_link(source.title, source.url));
  return documents;
}

Json written_objects(std::span<const SummarySection> summary) {
  Json written = Json::array();
  for (const SummarySection& section : summary) {
    Json sentences = Json::array();
    for (const SummarySentence& sentence : section.sentences) {
      Json object = Json::object();
      object["text"] = sentence.text;
      object["documents"] = documents_of(sentence.sources);
      sentences.push_back(std::move(object));
    }
    Json object = Json::object();
    object["title"] = section.heading;
    object["sentences"] = std::move(sentences);
    written.push_back(std::move(object));
  }
  return written;
}

Json section_objects(const AnswerLayout& layout) {
  Json sections = Json::array();
  for (const LayoutSection& section : layout.sections) {
    Json lines = Json::array();
    for (const LayoutLine& line : section.lines) {
      Json object = Json::object();
      object["text"] = line.text;
      Json positions = Json::array();
      for (std::size_t position : line.facts) positions.push_back(static_cast<std::uint64_t>(position));
      object["facts"] = std::move(positions);
      lines.push_back(std::move(object));
    }
    Json object = Json::object();
    object["title"] = section.title;
    object["lines"] = std::move(lines);
    sections.push_back(std::move(object));
  }
  return sections;
}

Json fact_objects(std::span<const CitedFact> citations) {
  Json facts = Json::array();
  for (const CitedFact& cited : citations) {
    Json object = Json::object();
    object["statement"] = cited.statement;
    object["source"] = cited.source;
    object["source_url"] = cited.source_url;
    object["documents"] = documents_of(cited.sources);
    object["quote"] = cited.quote;
    object["count"] = cited.evidence;
    object["sources"] = cited.support;
    facts.push_back(std::move(object));
  }
  return facts;
}

Json product_objects(std::span<const ProductMatch> matches, bool names_condition) {
  Json products = Json::array();
  for (const ProductMatch& match : matches) {
    const CatalogueProduct& product = match.product;
    const ProductLink link = build_product_link(product.url, names_condition);
    Json object = Json::object();
    object["title"] = product.title;
    object["url"] = link.url;
    object["landing_page"] = link.landing_page;
    object["store_url"] = product.url;
    object["vendor"] = product.vendor;
    object["kind"] = product.kind;
    object["sku"] = product.sku;
    object["price"] = product.price;
    object["image"] = product.image;
    object["matched"] = match.matched;
    products.push_back(std::move(object));
  }
  return products;
}

Json graph_object(const ConceptMap& map) {
  Json nodes = Json::array();
  for (const ConceptBranch& branch : map.branches) {
    Json links = Json::array();
    for (const ConceptLeaf& leaf : branch.links) {
      Json link = Json::object();
      link["relation"] = leaf.relation;
      link["object"] = leaf.object;
      link["count"] = leaf.count;
      links.push_back(std::move(link));
    }
    Json node = Json::object();
    node["entity"] = branch.entity;
    node["count"] = branch.count;
    node["links"] = std::move(links);
    nodes.push_back(std::move(node));
  }
  Json graph = Json::object();
  graph["center"] = map.center;
  graph["nodes"] = std::move(nodes);
  return graph;
}

}  // namespace

std::optional<std::string> read_query_question(std::string_view target) {
  const std::optional<std::string_view> raw = raw_q_value(query_string(target));
  if (!raw) return std::nullopt;
  std::string question = utf8_lossy(percent_decode(*raw));
  if (trim_white_space(question).empty()) return std::nullopt;
  return question;
}

HttpResponse refuse_missing_question() { return flat_error(400, kMissingQuestion); }

HttpResponse build_query_json(const KnowledgeBase& base, const ProductCatalogue& catalogue, std::string_view question,
                              bool show_products) {
  const Result<Answer> answer = answer_question(base, question, kQueryFactLimit, kQueryRelatedQuestions);
  if (!answer) return nested_error(500, std::string(kQueryFailed) + answer.error().message);
  return send_json(200, build_answer_document(question, *answer, catalogue, show_products));
}

Json build_answer_document(std::string_view question, const Answer& answer, const ProductCatalogue& catalogue,
                           bool show_products) {
  const std::vector<CitedFact> citations = group_cited_facts(answer.supporting_facts);
  const AnswerLayout layout = layout_answer(question, answer.concept_map.center, citations);

  // Products are matched whether or not they are shown, so the work per question is the same.
  const std::vector<std::string> concept_words = collect_concept_words(answer.concept_map.branches);
  const bool names_condition = answer_names_condition(question, answer.summary);
  const std::vector<ProductMatch> matches = match_products(catalogue, question, concept_words);

  Json document = Json::object();
  document["query"] = std::string(question);
  document["grounded"] = answer.matched;
  document["hit_count"] = static_cast<std::uint64_t>(answer.supporting_facts.size());
  document["build"] = compute_page_tag();
  document["prose"] = render_text(layout);
  document["written"] = written_objects(answer.summary);
  document["summary"] = layout.summary ? Json(*layout.summary) : Json(nullptr);
  document["sections"] = section_objects(layout);
  document["documents"] = static_cast<std::uint64_t>(layout.documents);
  document["facts"] = fact_objects(citations);
  document["followups"] = answer.related_questions;
  document["concept_map_url"] = "/";
  document["products"] = show_products ? product_objects(matches, names_condition) : Json::array();
  document["graph"] = graph_object(answer.concept_map);
  return document;
}

Json make_cover_link(std::string_view title, std::string_view url) {
  Json document = Json::object();
  document["title"] = std::string(title);
  document["url"] = std::string(url);
  if (std::optional<std::string> cover = book_cover_link(url)) document["cover"] = std::move(*cover);
  return document;
}

std::vector<std::string> collect_concept_words(std::span<const ConceptBranch> branches) {
  std::vector<std::string> words;
  for (const ConceptBranch& branch : branches)
    if (branch.count >= 2) words.push_back(branch.entity);
  return words;
}

}  // namespace tolvaran
