/*
 * Reads the question out of a request target and writes the answer document as JSON text. The
 * question is cut from the query string, percent-decoded and repaired to valid UTF-8.
 * `build_query_json` has it answered and hands the result to `answer_document_text`, which groups
 * the facts, lays out the answer, matches products and then streams everything through one
 * JsonText. The write helpers share that writer, and each adds exactly one complete value, so they
 * must be called after a key or inside an array.
 */
#include "src/serve/query_route.h"

#include "base/text/hex.h"
#include "base/text/unicode.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "src/render/cover_pack.h"
#include "src/render/text_rendering.h"
#include "src/serve/json_text.h"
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
  // Without a second '?' the search gives npos and the whole rest is kept; "/api/query?q=a?b"
  // gives "q=a".
  return rest.substr(0, rest.find('?'));
}

// The rest of the first '&'-separated piece that begins with "q=".
std::optional<std::string_view> raw_q_value(std::string_view query) {
  while (true) {
    const std::size_t end = query.find('&');
    const std::string_view piece = query.substr(0, end);
    // The first match wins even when it is empty: "x=1&q=hi&q=no" gives "hi", but "q=&q=hi" gives
    // an empty value, which later counts as no question.
    if (piece.starts_with("q=")) return piece.substr(2);
    if (end == std::string_view::npos) return std::nullopt;
    query.remove_prefix(end + 1);
  }
}

// Runs after the split on '&', so a "%26" in the question becomes a plain '&' without ending the
// value. The result is raw bytes and may not be valid UTF-8 yet.
std::string percent_decode(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < raw.size() && hex_digit_value(raw[i + 1]) >= 0 &&
               hex_digit_value(raw[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. A cut-off "%4" at the end or a "%zz" fails the
      // test above and is copied as it stands.
      bytes.push_back(static_cast<char>(hex_digit_value(raw[i + 1]) * 16 + hex_digit_value(raw[i + 2])));
      // Skips the two digits; the loop itself steps over the '%'.
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

void write_document(JsonText& out, std::string_view title, std::string_view url) {
  out.begin_object().key("title").string(title).key("url").string(url);
  // The "cover" member is left out, not set to null, when there is no cover for the address.
  if (std::optional<std::string> cover = book_cover_link(url)) out.key("cover").string(*cover);
  out.end_object();
}

void write_documents(JsonText& out, std::span<const SummarySource> sources) {
  out.begin_array();
  for (const SummarySource& source : sources) write_document(out, source.title, source.url);
  out.end_array();
}

void write_written(JsonText& out, std::span<const SummarySection> summary) {
  out.begin_array();
  for (const SummarySection& section : summary) {
    out.begin_object().key("title").string(section.heading).key("sentences").begin_array();
    for (const SummarySentence& sentence : section.sentences) {
      // The "documents" key is left waiting here, and the array from `write_documents` becomes its
      // value.
      out.begin_object().key("text").string(sentence.text).key("documents");
      write_documents(out, sentence.sources);
      out.end_object();
    }
    out.end_array().end_object();
  }
  out.end_array();
}

void write_sections(JsonText& out, const AnswerLayout& layout) {
  out.begin_array();
  for (const LayoutSection& section : layout.sections) {
    out.begin_object().key("title").string(section.title).key("lines").begin_array();
    for (const LayoutLine& line : section.lines) {
      out.begin_object().key("text").string(line.text).key("facts").begin_array();
      // The positions are written as the layout gives them, without any shift.
      for (std::size_t position : line.facts) out.number(position);
      out.end_array().end_object();
    }
    out.end_array().end_object();
  }
  out.end_array();
}

void write_facts(JsonText& out, std::span<const CitedFact> citations) {
  out.begin_array();
  for (const CitedFact& cited : citations) {
    out.begin_object()
        .key("statement").string(cited.statement)
        .key("source").string(cited.source)
        .key("source_url").string(cited.source_url)
        .key("documents");
    write_documents(out, cited.sources);
    // "count" carries `evidence` and "sources" carries the number `support`; the list of source
    // documents itself goes under "documents".
    out.key("quote").string(cited.quote)
        .key("count").number(cited.evidence)
        .key("sources").number(cited.support)
        .end_object();
  }
  out.end_array();
}

void write_products(JsonText& out, std::span<const ProductSuggestion> suggestions) {
  out.begin_array();
  for (const ProductSuggestion& suggestion : suggestions) {
    const CatalogueProduct& product = suggestion.match.product;
    // "url" is the link chosen for this answer, which may lead to a landing page, while
    // "store_url" stays the product's own address from the catalogue.
    out.begin_object()
        .key("title").string(product.title)
        .key("url").string(suggestion.link.url)
        .key("landing_page").boolean(suggestion.link.landing_page)
        .key("store_url").string(product.url)
        .key("vendor").string(product.vendor)
        .key("kind").string(product.kind)
        .key("sku").string(product.sku)
        .key("price").string(product.price)
        .key("image").string(product.image)
        .key("matched").begin_array();
    for (const std::string& word : suggestion.match.matched) out.string(word);
    out.end_array().end_object();
  }
  out.end_array();
}

void write_graph(JsonText& out, const ConceptMap& map) {
  out.begin_object().key("center").string(map.center).key("nodes").begin_array();
  // Every branch is written, including those of weight 1 that product matching leaves out.
  for (const ConceptBranch& branch : map.branches) {
    out.begin_object().key("entity").string(branch.entity).key("count").number(branch.count).key("links").begin_array();
    for (const ConceptLeaf& leaf : branch.links)
      out.begin_object()
          .key("relation").string(leaf.relation)
          .key("object").string(leaf.object)
          .key("count").number(leaf.count)
          .end_object();
    out.end_array().end_object();
  }
  out.end_array().end_object();
}

}  // namespace

std::optional<std::string> read_query_question(std::string_view target) {
  const std::optional<std::string_view> raw = raw_q_value(query_string(target));
  if (!raw) return std::nullopt;
  // Decoding comes before the UTF-8 repair because one character may be spread over several "%XX"
  // bytes: "%C3%A9" must be joined before it can be read as one letter.
  std::string question = utf8_lossy(percent_decode(*raw));
  // Trimming serves only the test: "q=+++" becomes three spaces and counts as missing, while
  // "q=+hi" keeps its leading space.
  if (trim_white_space(question).empty()) return std::nullopt;
  return question;
}

HttpResponse refuse_missing_question() { return flat_error(400, kMissingQuestion); }

HttpResponse build_query_json(const KnowledgeBase& base, const ProductCatalogue& catalogue, std::string_view question,
                              bool show_products) {
  // A failed answer carries an error in place of a value, so it must be tested before `*answer` is
  // read below.
  const Result<Answer> answer = answer_question(base, question, kQueryFactLimit, kQueryRelatedQuestions);
  if (!answer) return nested_error(500, std::string(kQueryFailed) + answer.error().message);
  return json_text_response(200, answer_document_text(question, *answer, catalogue, show_products));
}

std::string answer_document_text(std::string_view question, const Answer& answer, const ProductCatalogue& catalogue,
                                 bool show_products) {
  // The layout and the "facts" array are both made from this one list. Regrouping or reordering it
  // for one of them alone would break the match between them.
  const std::vector<CitedFact> citations = group_cited_facts(answer.supporting_facts);
  const AnswerLayout layout = layout_answer(answer.concept_map.center, citations, answer.reading);

  // Products are matched whether or not they are shown, so the work per question is the same.
  const std::vector<ProductSuggestion> suggestions =
      suggest_products(catalogue, question, answer.concept_map, answer.summary, withheld_products(answer.reading.risks));

  JsonText out;
  // Members appear in the order of these calls. "hit_count" counts the supporting facts before
  // grouping, so it need not equal the number of entries in "facts".
  out.begin_object()
      .key("query").string(question)
      .key("grounded").boolean(answer.matched)
      .key("hit_count").number(answer.supporting_facts.size())
      .key("build").string(compute_page_tag())
      .key("prose").string(render_text(layout))
      .key("written");
  write_written(out, answer.summary);
  out.key("summary");
  // The key is already written, so a missing summary needs an explicit null; skipping it would
  // leave the key without a value.
  if (layout.summary) out.string(*layout.summary);
  else out.null();
  out.key("sections");
  write_sections(out, layout);
  out.key("documents").number(layout.documents).key("facts");
  write_facts(out, citations);
  out.key("followups").begin_array();
  for (const std::string& followup : answer.related_questions) out.string(followup);
  out.end_array().key("concept_map_url").string("/").key("products");
  // When products are not shown an empty span is passed, so the member is still there as an empty
  // array.
  write_products(out, show_products ? std::span<const ProductSuggestion>(suggestions)
                                    : std::span<const ProductSuggestion>());
  out.key("graph");
  write_graph(out, answer.concept_map);
  out.end_object();
  // Moves the text out of the writer, which is why this comes last.
  return out.take();
}

// Gives the same members as `write_document`, but as a document tree for callers that build their
// reply that way; a change to one form should be made in the other too.
JsonDocument make_cover_link(std::string_view title, std::string_view url) {
  JsonDocument link(Json::object());
  Json& document = link.json();
  json_member(document, "title") = std::string(title);
  json_member(document, "url") = std::string(url);
  if (std::optional<std::string> cover = book_cover_link(url)) json_member(document, "cover") = std::move(*cover);
  return link;
}

}  // namespace tolvaran
