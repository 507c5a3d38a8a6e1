// The chat API's reply text and its JSON values for one answer.
#include "src/serve/chat_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/unicode.h"
#include "src/render/product_links.h"
#include "src/render/text_rendering.h"
#include "tests/serve/support/serve_fixtures.h"

namespace tolvaran::testing {
namespace {

constexpr std::uint16_t kPort = 8080;
// Spells out the port, so it has to change together with kPort.
constexpr std::string_view kConceptMapTail =
    "--- concept map ---\n\n  http://127.0.0.1:8080/\n  (open in a browser for the visual mind map)\n";

// Built once and returned by reference. Spinach Tea has no price, which lets the tests check that
// the price line is left out of the text.
const ProductCatalogue& spinach_catalogue() {
  static const ProductCatalogue catalogue = {
      catalogue_product("Spinach Powder", "https://shop.example.com/products/spinach-powder", "$9.99"),
      catalogue_product("Spinach Tea", "https://shop.example.com/products/spinach-tea"),
  };
  return catalogue;
}

ConceptMap centre(std::string text) { return ConceptMap{std::move(text), {}}; }

TEST(RenderChatAnswer, NothingFoundAndNoProducts) {
  // Without facts the matched flag has no effect: both runs must give the same text and
  // "matched_topic":false.
  for (bool matched : {false, true}) {
    const ChatAnswer answer = render_chat_answer("What is zorb?", {}, matched, centre("zorb"), {}, kPort, {});
    EXPECT_EQ(answer.text, "I have no stored knowledge matching: What is zorb?\n");
    EXPECT_EQ(answer.sources.json(), Json::array());
    EXPECT_EQ(answer.products.json(), Json::array());
    // Comparing the dumped text also fixes the order of the keys, which a comparison of JSON
    // values might not.
    EXPECT_EQ(answer.document.json().dump(),
              R"({"question":"What is zorb?","found":false,"matched_topic":false,)"
              R"("message":"No stored knowledge matches: What is zorb?","summary":null,"answer":"","facts":[],)"
              R"("products":[],"concept_map_url":"http://127.0.0.1:8080/"})");
  }
}

TEST(RenderChatAnswer, NothingFoundWithProductsListsThemWithoutConceptMap) {
  // With neither facts nor a summary the products keep their store addresses and landing_page is
  // false.
  const ChatAnswer answer = render_chat_answer("spinach", {}, false, centre("spinach"), {}, kPort, spinach_catalogue());
  EXPECT_EQ(answer.text,
            "I have no stored knowledge matching: spinach\n"
            "\n"
            "--- related products ---\n\n"
            "  Spinach Powder\n"
            "    $9.99\n"
            "    https://shop.example.com/products/spinach-powder\n\n"
            "  Spinach Tea\n"
            "    https://shop.example.com/products/spinach-tea\n\n");
  // Stops the test here if the count is wrong, before the elements are indexed.
  ASSERT_EQ(answer.products.json().size(), 2u);
  EXPECT_EQ(answer.products.json()[0].dump(),
            R"({"title":"Spinach Powder","url":"https://shop.example.com/products/spinach-powder",)"
            R"("landing_page":false,"store_url":"https://shop.example.com/products/spinach-powder",)"
            R"("price":"$9.99","vendor":"Herb House","image":"https://shop.example.com/ginger.jpg"})");
  EXPECT_EQ(answer.document.json()["products"], answer.products.json());
  EXPECT_EQ(answer.sources.json(), Json::array());
}

// Three facts that state one claim (the best without title or address, one untitled) and one
// fact from a book without an address, carrying a long quote.
std::vector<SupportingFact> spinach_facts() {
  std::vector<SupportingFact> facts = {
      supporting_fact("Spinach contains iron.", 5, "", "", "Spinach", "CONTAINS", "iron"),
      supporting_fact("Spinach contains iron.", 4, "Greens", "https://a.example/greens", "Spinach", "CONTAINS", "iron"),
      supporting_fact("Spinach contains iron.", 3, "", "https://c.example/iron", "Spinach", "CONTAINS", "iron"),
      supporting_fact("Spinach damages teeth.", 1, "Dental book", "", "Spinach", "DAMAGES", "teeth"),
  };
  std::string quote;
  // 250 characters take 500 bytes, so a limit counted in bytes gives a different result from one
  // counted in characters.
  for (int i = 0; i < 250; ++i) quote += "\xC3\xA9";  // 250 characters of two bytes each
  facts[3].quote = quote;
  return facts;
}

TEST(RenderChatAnswer, SupportingFactsWithTheirSources) {
  const std::vector<SupportingFact> facts = spinach_facts();
  const ChatAnswer answer = render_chat_answer("What does spinach do?", facts, true, centre("spinach"), {}, kPort, {});
  std::string cut;
  // The expected cut keeps 200 characters, which is 400 bytes. Cutting at 200 bytes would leave
  // only 100 characters.
  for (int i = 0; i < 200; ++i) cut += "\xC3\xA9";

  // The count is of supporting facts (four), not of the two citations left after merging.
  EXPECT_TRUE(answer.text.starts_with("Based on 4 stored fact(s):\n\n")) << answer.text;
  // No summary was passed, so its heading must be missing as well, not just its content.
  EXPECT_EQ(answer.text.find("--- summary ---"), std::string::npos);
  // The three facts with one claim become citation 1. Its best fact has neither title nor address,
  // so there is no "source:" line and the other two appear as "also stated in". Citation 2 has a
  // title but no address, and the text says so in place of a link.
  const std::string facts_block =
      "--- supporting facts (numbers match the [n] citations above) ---\n\n"
      "1. Spinach contains iron.\n"
      "   also stated in: Greens\n"
      "   url: https://a.example/greens\n"
      "   also stated in: (untitled)\n"
      "   url: https://c.example/iron\n\n"
      "2. Spinach damages teeth.\n"
      "   source: Dental book\n"
      "   url: none on record (a book or document, not a web page)\n"
      "   \"" + cut + "\"\n\n";
  EXPECT_TRUE(answer.text.ends_with(facts_block + std::string(kConceptMapTail))) << answer.text;
  // The rendered answer stands between the opening and the facts, followed by a blank line.
  const std::size_t rendered_end = answer.text.size() - facts_block.size() - kConceptMapTail.size();
  // The end of the rendered answer is found from the back, by taking off the facts block and the
  // concept map tail whose exact text was just checked.
  EXPECT_EQ(answer.text.substr(rendered_end - 2, 2), "\n\n");
  const std::string rendered = answer.document.json()["answer"];
  EXPECT_FALSE(rendered.empty());
  // 28 is the length of the opening "Based on 4 stored fact(s):\n\n": 26 characters and two
  // newlines. The text must hold the same answer as the JSON document, starting right there.
  EXPECT_EQ(answer.text.substr(28, rendered.size()), rendered);

  // The documents behind citation 1. The best fact is left out because it names no document; the
  // untitled one stays because it has an address.
  const Json documents = Json::parse(R"([{"title":"Greens","url":"https://a.example/greens"},)"
                                     R"({"title":"","url":"https://c.example/iron"}])");
  // The expected value is parsed and dumped again, so both sides have the same formatting.
  // Citation 1 takes its empty title and url from the best fact, while its documents come from the
  // merged ones.
  EXPECT_EQ(answer.sources.json().dump(),
            Json::parse(R"([{"citation":1,"statement":"Spinach contains iron.","title":"","url":"","documents":)" +
                        documents.dump() +
                        R"(},{"citation":2,"statement":"Spinach damages teeth.","title":"Dental book","url":"",)"
                        R"("documents":[{"title":"Dental book","url":""}]}])")
                .dump());

  const Json& document = answer.document.json();
  EXPECT_EQ(document["found"], true);
  EXPECT_EQ(document["matched_topic"], true);
  EXPECT_EQ(document["message"], "Based on 4 stored fact(s).");
  EXPECT_TRUE(document["summary"].is_null());
  ASSERT_EQ(document["facts"].size(), 2u);
  EXPECT_EQ(document["facts"][0].dump(),
            R"({"citation":1,"statement":"Spinach contains iron.","sources":)" + documents.dump() + "}");
  // A fact without a quote has no "quote" key at all, rather than an empty or null one.
  EXPECT_FALSE(document["facts"][0].contains("quote"));
  EXPECT_EQ(document["facts"][1]["quote"], cut);
  EXPECT_EQ(document["concept_map_url"], "http://127.0.0.1:8080/");
}

TEST(RenderChatAnswer, UnmatchedAnswerSaysSo) {
  // The same facts as in the matched case, so only the false flag can change the opening. Text and
  // JSON message word the warning differently and are checked separately.
  const ChatAnswer answer =
      render_chat_answer("Is zorb good?", spinach_facts(), false, centre("zorb"), {}, kPort, {});
  EXPECT_TRUE(answer.text.starts_with("I have no stored entity matching \"Is zorb good?\". The closest related facts "
                                      "are below, but they may not answer the question:\n\n"))
      << answer.text;
  EXPECT_EQ(answer.document.json()["matched_topic"], false);
  EXPECT_EQ(answer.document.json()["message"],
            "No stored topic matches \"Is zorb good?\". The closest related facts are given; they may not answer the "
            "question.");
}

TEST(RenderChatAnswer, SummaryAndProductsLinkedByTheSummarysCondition) {
  // One section with one statement and its source. Passing a summary is what brings in the summary
  // block and, for these products, the landing page links checked below.
  const std::vector<SummarySection> summary = {
      {"Spinach and blood", {{"Spinach may help with anemia.", {{"Greens", "https://a.example/greens"}}}}}};
  const ChatAnswer answer =
      render_chat_answer("What does spinach do?", spinach_facts(), true, centre("spinach"), summary, kPort,
                         spinach_catalogue());
  // The expected block comes from format_sources with the chat limit, so this test checks where
  // the summary stands and not how it is laid out.
  const std::string summary_text = format_sources(summary, kChatSourceLimit);
  EXPECT_TRUE(answer.text.starts_with("Based on 4 stored fact(s):\n\n--- summary ---\n\n" + summary_text))
      << answer.text;
  // The JSON document carries the same summary without the white space around it.
  EXPECT_EQ(answer.document.json()["summary"], std::string(trim_white_space(summary_text)));

  const std::string base(kSolutionsBaseAddress);
  // The links now point to a page under kSolutionsBaseAddress, such as spinach-powder.html,
  // instead of the store. The block stands after the facts and before the concept map tail.
  const std::string products_block =
      "--- related products ---\n\n"
      "  Spinach Powder\n    $9.99\n    " + base + "spinach-powder.html\n\n"
      "  Spinach Tea\n    " + base + "spinach-tea.html\n\n";
  EXPECT_TRUE(answer.text.ends_with(products_block + std::string(kConceptMapTail))) << answer.text;
  ASSERT_EQ(answer.products.json().size(), 2u);
  EXPECT_EQ(answer.products.json()[1]["landing_page"], true);
  // The store address stays available in store_url when the product's link goes to a landing page.
  EXPECT_EQ(answer.products.json()[1]["store_url"], "https://shop.example.com/products/spinach-tea");
  EXPECT_EQ(answer.document.json()["products"], answer.products.json());
}

}  // namespace
}  // namespace tolvaran::testing
