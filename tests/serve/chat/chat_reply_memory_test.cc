// A chat answer ends without allocating, and rendering it and its replies while memory runs out
// gives up what was built without allocating, wherever the memory ran out: a worker that runs
// out of memory fails its request, not the process. An allocation in a destructor that may not
// throw would end this program (tests/support/refused_allocations.h).
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <vector>

#include "src/serve/chat_answer.h"
#include "src/serve/chat_completions.h"
#include "tests/serve/support/serve_fixtures.h"
#include "tests/support/refused_allocations.h"

namespace tolvaran::testing {
namespace {

const ProductCatalogue& spinach_shop() {
  static const ProductCatalogue catalogue = {
      catalogue_product("Spinach Powder", "https://shop.example.com/products/spinach-powder", "$9.99"),
      catalogue_product("Spinach Tea", "https://shop.example.com/products/spinach-tea"),
  };
  return catalogue;
}

// Citations with documents, a quote, a summary and products: every JSON value of an answer.
ChatAnswer spinach_answer() {
  static const std::vector<SupportingFact> facts = {
      supporting_fact("Spinach contains iron.", 4, "Greens", "https://a.example/greens", "Spinach", "CONTAINS", "iron"),
      supporting_fact("Spinach contains iron.", 3, "", "https://c.example/iron", "Spinach", "CONTAINS", "iron"),
      supporting_fact("Spinach damages teeth.", 1, "Dental book", "", "Spinach", "DAMAGES", "teeth"),
  };
  static const std::vector<SummarySection> summary = {
      {"Spinach and blood", {{"Spinach may help with anemia.", {{"Greens", "https://a.example/greens"}}}}}};
  return render_chat_answer("What does spinach do?", facts, true, ConceptMap{"spinach", {}}, summary, 8080,
                            spinach_shop());
}

TEST(ChatAnswerMemory, EndsWithoutAllocating) {
  std::optional<ChatAnswer> answer(std::in_place, spinach_answer());
  ASSERT_EQ(answer->sources.json().size(), 2u);
  ASSERT_EQ(answer->products.json().size(), 2u);
  ASSERT_EQ(answer->document.json()["facts"].size(), 2u);
  std::size_t refused = 0;
  {
    const RefusedAllocations none(0);
    answer.reset();
    refused = none.refused();
  }
  EXPECT_EQ(refused, 0u);
}

TEST(ChatAnswerMemory, RunningOutOfMemoryAnywhereWhileAnsweringFailsTheRequestOnly) {
  // The answer, then its reply as a JSON-mode event stream and as a plain completion object.
  const auto answer_and_reply = [] {
    const ChatAnswer answer = spinach_answer();
    std::size_t sent = 0;
    for (const ChatRequest& request : {ChatRequest{"What does spinach do?", "m", true, true},
                                       ChatRequest{"What does spinach do?", "m", false, false}})
      sent += build_chat_reply(request, answer, true).body.size();
    return sent;
  };
  std::size_t needed = 0;
  {
    const RefusedAllocations counting(kPlentyOfAllocations);
    ASSERT_GT(answer_and_reply(), 0u);
    needed = kPlentyOfAllocations - counting.left();
  }
  for (std::size_t allowed = 0; allowed < needed; ++allowed) {
    std::size_t refused = 0;
    {
      const RefusedAllocations some(allowed);
      try {
        (void)answer_and_reply();
      } catch (const std::bad_alloc&) {
        // What was built is gone; a reply that could not be written is a 500 instead.
      }
      refused = some.refused();
    }
    ASSERT_GT(refused, 0u) << allowed;
  }
}

}  // namespace
}  // namespace tolvaran::testing
