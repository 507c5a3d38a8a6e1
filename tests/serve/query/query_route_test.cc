// The page's question endpoint: reading q from the request target, and the answer document.
#include "src/serve/query_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "src/render/cover_pack.h"
#include "src/render/product_links.h"
#include "src/serve/page_routes.h"
#include "tests/serve/support/serve_fixtures.h"

namespace tolvaran::testing {
namespace {

// Gives the keys in iteration order, so comparing the result with a list checks order as well as
// presence. The expected lists are not alphabetical, so these tests rely on Json keeping insertion
// order.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

Json body_of(const HttpResponse& response) { return Json::parse(response.body); }

// Parses the text back, so the AnswerDocument tests can check a hand-made answer without a
// knowledge base or an HTTP response around it.
Json build_answer_document(std::string_view question, const Answer& answer, const ProductCatalogue& catalogue,
                           bool show_products) {
  return Json::parse(answer_document_text(question, answer, catalogue, show_products));
}

// Derived with cover_id_for_slug() and cover_path() rather than written out, so the expectations
// follow a change in how covers are named.
const std::string kCover = cover_path(cover_id_for_slug("kitchen-herbs-handbook"));

// The query string is split at '&' before decoding, so %26 stays inside the question while a raw
// '&' ends it. In decoding, '+' becomes a space and a '%' without two hex digits after it stays as
// it is: "%+5" gives "% 5". A result that is only white space counts as no question, but any other
// result keeps its outer spaces.
TEST(ReadQueryQuestion, DecodesTheFirstQPieceOfTheQueryString) {
  // Bytes that are not UTF-8 after decoding become U+FFFD, which is why %FF is expected as the
  // three bytes EF BF BD. The expected NUL needs an explicit length, or the string would end
  // before it.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"/api/query", std::nullopt},
      {"/api/query?", std::nullopt},
      {"/api/query?q=", std::nullopt},
      {"/api/query?q=+%20+", std::nullopt},
      {"/api/query?q=%09%E3%80%80", std::nullopt},  // tab and ideographic space are white space too
      {"/api/query?x=1", std::nullopt},
      {"/api/query?q", std::nullopt},
      {"/api/query?qq=iron", std::nullopt},
      {"/api/query?x=1&q=vitamin+c&q=iron", "vitamin c"},
      {"/api/query?q=&q=iron", std::nullopt},  // the first q= piece decides, even when empty
      {"/api/query?q=a%2Bb", "a+b"},
      {"/api/query?q=100%", "100%"},
      {"/api/query?q=100%2", "100%2"},
      {"/api/query?q=%zz", "%zz"},
      {"/api/query?q=%+5", "% 5"},
      {"/api/query?q=%FF", "\xEF\xBF\xBD"},
      {"/api/query?q=%c3%a9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"/api/query?q=why%3F", "why?"},
      {"/api/query?q=why?x", "why"},
      {"/api/query?a=b?q=iron", std::nullopt},  // a second raw '?' ends the query string
      {"/api/query?q=salt%26pepper", "salt&pepper"},
      {"/api/query?q=salt&pepper", "salt"},
      {"/api/query?q=+iron+", " iron "},
      {"/api/query?q=%00x", std::string("\0x", 2)},
  };
  for (const auto& [target, question] : cases) EXPECT_EQ(read_query_question(target), question) << target;

  // A routed request without a question ends in this same 400 and body; the route tests expect the
  // identical text.
  const HttpResponse missing = refuse_missing_question();
  EXPECT_EQ(missing.status, 400u);
  EXPECT_EQ(missing.body, R"({"error":"missing ?q="})");
}

// Loads the ginger modules anew for each test, so these tests run from a question through the
// knowledge base to the finished response.
class QueryJsonTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    kb_ = load(ginger_modules());
  }
  KnowledgeBase kb_;
};

// The key lists here are exact: a key added, dropped or moved anywhere in the document makes the
// test fail, so a change of format has to be made here too.
TEST_F(QueryJsonTest, AnswerDocumentCarriesEveryKeyInOrder) {
  const std::optional<std::string> question = read_query_question("/api/query?q=+What+does+ginger+do%3F+");
  // Stops the test when there is no question, because the optional is dereferenced on the next
  // line.
  ASSERT_EQ(question, " What does ginger do? ");
  const HttpResponse response = build_query_json(kb_, {}, *question, true);
  ASSERT_EQ(response.status, 200u);
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].value, "application/json");
  const Json document = body_of(response);

  EXPECT_EQ(keys_of(document),
            (std::vector<std::string>{"query", "grounded", "hit_count", "build", "prose", "written", "summary",
                                      "sections", "documents", "facts", "followups", "concept_map_url", "products",
                                      "graph"}));
  EXPECT_EQ(document["query"], " What does ginger do? ");  // asked untrimmed
  EXPECT_EQ(document["grounded"], true);
  EXPECT_EQ(document["build"], compute_page_tag());
  EXPECT_EQ(document["concept_map_url"], "/");
  EXPECT_TRUE(document["summary"].is_null());  // not a yes/no question
  EXPECT_FALSE(document["prose"].get<std::string>().empty());
  EXPECT_EQ(document["products"], Json::array());
  EXPECT_FALSE(document["followups"].empty());

  // Two facts restate one claim: three supporting facts, two citations.
  EXPECT_EQ(document["hit_count"], 3);
  // The hit count is taken before facts are merged and this list after: the merged fact stands for
  // two and the other for one, which gives the three hits above.
  const Json& facts = document["facts"];
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_EQ(keys_of(facts[0]),
            (std::vector<std::string>{"statement", "source", "source_url", "documents", "quote", "count", "sources"}));
  // Looked up by its statement, so the test does not fix where the merged fact stands in the list.
  // The assertion after it guards the dereferences that follow.
  const auto merged = std::find_if(facts.begin(), facts.end(),
                                   [](const Json& fact) { return fact["statement"] == "Ginger may ease nausea."; });
  ASSERT_NE(merged, facts.end());
  EXPECT_EQ((*merged)["count"], 2);
  EXPECT_EQ((*merged)["sources"], 2);
  // A source without an address keeps an empty url and has no cover key at all, while the carried
  // book gets its cover beside the address.
  EXPECT_EQ((*merged)["documents"],
            Json::parse(R"([{"title":"Kitchen herbs handbook","url":")" + std::string(kCoveredBookAddress) +
                        R"(","cover":")" + kCover + R"("},{"title":"Ginger review","url":""}])"));
  // At the top level this key is a number; inside a fact or a written sentence the key of the same
  // name is a list of sources.
  EXPECT_EQ(document["documents"], 2);

  const Json& written = document["written"];
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(keys_of(written[0]), (std::vector<std::string>{"title", "sentences"}));
  EXPECT_EQ(written[0]["title"], "What ginger does");
  EXPECT_EQ(written[0]["sentences"][0]["text"], "Ginger is widely used against nausea.");
  // Written sentences cite their sources with the same cover links as the facts do.
  EXPECT_EQ(written[0]["sentences"][0]["documents"][0]["cover"], kCover);

  for (const Json& section : document["sections"]) {
    EXPECT_EQ(keys_of(section), (std::vector<std::string>{"title", "lines"}));
    for (const Json& line : section["lines"]) {
      EXPECT_EQ(keys_of(line), (std::vector<std::string>{"text", "facts"}));
      // A line cites facts by their index in the document's own facts array, so a position equal
      // to the array's size would already point past its end.
      for (const Json& position : line["facts"]) EXPECT_LT(position.get<std::size_t>(), facts.size());
    }
  }

  const Json& graph = document["graph"];
  EXPECT_EQ(keys_of(graph), (std::vector<std::string>{"center", "nodes"}));
  EXPECT_EQ(graph["center"], "ginger");
  // Guards the read of the first node below.
  ASSERT_FALSE(graph["nodes"].empty());
  EXPECT_EQ(keys_of(graph["nodes"][0]), (std::vector<std::string>{"entity", "count", "links"}));
  for (const Json& node : graph["nodes"])
    for (const Json& link : node["links"])
      EXPECT_EQ(keys_of(link), (std::vector<std::string>{"relation", "object", "count"}));
}

// Where nothing matches, each value falls back to the empty form of its own type: false, 0, an
// empty string or an empty array. A reader of the document can thus use these keys without first
// testing whether they exist.
TEST_F(QueryJsonTest, AnAnswerWithoutFactsStillHasEveryKey) {
  const Json document = body_of(build_query_json(kb_, {}, "quantum chromodynamics", true));
  // Fourteen is the length of the key list in the test above; a new key changes both.
  EXPECT_EQ(document.size(), 14u);
  EXPECT_EQ(document["grounded"], false);
  EXPECT_EQ(document["hit_count"], 0);
  EXPECT_EQ(document["prose"], "");
  EXPECT_EQ(document["written"], Json::array());
  EXPECT_EQ(document["sections"], Json::array());
  EXPECT_EQ(document["facts"], Json::array());
  EXPECT_EQ(document["documents"], 0);
}

// An answer about spinach whose citations keep the order of the facts' scores.
Answer spinach_answer() {
  Answer answer;
  answer.matched = true;
  // The scores fall 3, 2, 1, so iron, teeth and calcium become facts 0, 1 and 2. The first and
  // third share subject, relation and source, which lets them fold into one line; the second has
  // no address.
  answer.supporting_facts = {
      supporting_fact("Spinach contains iron.", 3, "Greens", "https://a.example/greens", "Spinach", "CONTAINS", "iron"),
      supporting_fact("Spinach damages teeth.", 2, "Dentistry", "", "Spinach", "DAMAGES", "teeth"),
      supporting_fact("Spinach contains calcium.", 1, "Greens", "https://a.example/greens", "Spinach", "CONTAINS",
                      "calcium"),
  };
  // Just this fact gets a quote; the others keep an empty one, which must still appear in the
  // document as an empty string.
  answer.supporting_facts[0].quote = "Spinach is rich in iron, says the chapter on leafy greens and minerals.";
  answer.concept_map.center = "spinach";
  // A branch gives its name, its links and its own weight: iron weighs 2 and has one link counted
  // 4, teeth weighs 1 and has no links.
  answer.concept_map.branches = {{"iron", {{"FOUND_IN", "blood", 4}}, 2}, {"teeth", {}, 1}};
  return answer;
}

std::vector<std::size_t> positions_of(const Json& line) { return line["facts"].get<std::vector<std::size_t>>(); }

TEST(AnswerDocument, LinesPointAtFactsCountingFromZero) {
  const Json document = build_answer_document("What does spinach do?", spinach_answer(), {}, false);
  // Folding affects the lines alone. All three facts stay in the array, so the positions 0 to 2
  // that the lines cite remain valid.
  ASSERT_EQ(document["facts"].size(), 3u);
  std::vector<std::vector<std::size_t>> positions;
  for (const Json& section : document["sections"])
    for (const Json& line : section["lines"]) positions.push_back(positions_of(line));
  // The two "contains" facts fold into one line that cites the first and the third fact.
  EXPECT_EQ(positions, (std::vector<std::vector<std::size_t>>{{0, 2}, {1}}));
  EXPECT_EQ(document["facts"][1]["statement"], "Spinach damages teeth.");
  EXPECT_EQ(document["facts"][0]["quote"], "Spinach is rich in iron, says the chapter on leafy greens and minerals.");
  EXPECT_EQ(document["facts"][1]["quote"], "");
  // Branches become nodes in the order given, with the weight as count. Even one that weighs 1 is
  // shown here, although collect_concept_words() would drop it, and a branch without links gets an
  // empty array.
  EXPECT_EQ(document["graph"], Json::parse(R"({"center":"spinach","nodes":[
      {"entity":"iron","count":2,"links":[{"relation":"FOUND_IN","object":"blood","count":4}]},
      {"entity":"teeth","count":1,"links":[]}]})"));

  // The sentence under a yes/no question is the answer's verdict, laid out as it is given.
  Answer asked_yes_no = spinach_answer();
  // The reading is set on the answer itself, since no knowledge base has worked it out here.
  // Without these two lines the summary would be null, as in the ginger test.
  asked_yes_no.reading.yes_no = true;
  asked_yes_no.reading.verdict.kind = VerdictKind::kEvidence;
  const Json yes_no = build_answer_document("Does spinach help?", asked_yes_no, {}, false);
  EXPECT_TRUE(yes_no["summary"].is_string());
  // The prose opens with the very sentence given as the summary, so changing the wording of just
  // one of them fails here.
  EXPECT_TRUE(yes_no["prose"].get<std::string>().starts_with(yes_no["summary"].get<std::string>()));
}

// A product links to its shop page until a condition such as anemia is named in the question or in
// the answer's summary. Then url moves to the landing page and store_url goes on giving the shop
// address.
TEST(AnswerDocument, ProductsAreShownOnlyWhenSwitchedOnAndLinkByCondition) {
  const ProductCatalogue catalogue = {
      catalogue_product("Spinach Powder", "https://shop.example.com/products/spinach-powder", "$9.99")};
  const Answer answer = spinach_answer();

  // The catalogue holds a matching product, so the empty array here comes from the switch alone.
  EXPECT_EQ(build_answer_document("What does spinach do?", answer, catalogue, false)["products"], Json::array());

  const Json shown = build_answer_document("What does spinach do?", answer, catalogue, true)["products"];
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(keys_of(shown[0]), (std::vector<std::string>{"title", "url", "landing_page", "store_url", "vendor", "kind",
                                                         "sku", "price", "image", "matched"}));
  EXPECT_EQ(shown[0]["url"], "https://shop.example.com/products/spinach-powder");
  EXPECT_EQ(shown[0]["landing_page"], false);
  EXPECT_EQ(shown[0]["store_url"], shown[0]["url"]);
  EXPECT_EQ(shown[0]["price"], "$9.99");
  EXPECT_EQ(shown[0]["matched"], Json::array({"spinach"}));

  // The question names no condition, but the summary does.
  Answer with_summary = answer;
  with_summary.summary = {{"Spinach and blood", {{"Spinach may help with anemia.", {}}}}};
  const Json linked = build_answer_document("What does spinach do?", with_summary, catalogue, true)["products"];
  ASSERT_EQ(linked.size(), 1u);
  // The landing page's file name repeats the last part of the shop address, spinach-powder.
  EXPECT_EQ(linked[0]["url"], std::string(kSolutionsBaseAddress) + "spinach-powder.html");
  EXPECT_EQ(linked[0]["landing_page"], true);
  EXPECT_EQ(linked[0]["store_url"], "https://shop.example.com/products/spinach-powder");

  // This answer has no summary, so the question alone brings the landing page.
  EXPECT_EQ(build_answer_document("Does spinach help anemia?", answer, catalogue, true)["products"][0]["landing_page"],
            true);
}

// The book is found from the host and the slug after /book/. Case, outer spaces, http or https,
// and a further path, query or fragment make no difference, so the second case still finds
// kitchen-herbs-handbook. Another host, an empty slug or a book without a cover gives a plain
// link.
TEST(MakeCoverLink, AddsACoverOnlyForACarriedBook) {
  const std::pair<std::string_view, bool> cases[] = {
      {kCoveredBookAddress, true},
      {"  HTTPS://BOOKS.EXAMPLE.ORG/book/Kitchen-Herbs-Handbook/chapter-2?page=3#top ", true},
      {"http://books.example.org/book/kitchen-herbs-handbook", true},
      {"https://books.example.org/book/", false},
      {"https://books.example.org/book/a-book-without-a-cover", false},
      {"https://shop.example.com/book/kitchen-herbs-handbook", false},
      {"", false},
  };
  for (const auto& [address, covered] : cases) {
    const JsonDocument link = make_cover_link("Title", address);
    Json expected = Json::object();
    expected["title"] = "Title";
    expected["url"] = std::string(address);  // unchanged, capitals and spaces included
    if (covered) expected["cover"] = kCover;
    // Comparing the dumped text also checks key order, and that an uncovered link has no cover key
    // rather than an empty one.
    EXPECT_EQ(link.json().dump(), expected.dump()) << address;
  }
}

TEST(CollectConceptWords, KeepsBranchesWeighingAtLeastTwo) {
  const std::vector<ConceptBranch> branches = {
      {"iron", {}, 2}, {"teeth", {}, 1}, {"blood", {}, 0}, {"calcium", {}, 7}};
  // Weights 2 and 7 are kept, 1 and 0 dropped. Iron stays before calcium although it weighs less,
  // so the order is that of the branches.
  EXPECT_EQ(collect_concept_words(branches), (std::vector<std::string>{"iron", "calcium"}));
  EXPECT_TRUE(collect_concept_words({}).empty());
}

}  // namespace
}  // namespace tolvaran::testing
