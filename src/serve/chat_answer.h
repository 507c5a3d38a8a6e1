#pragma once
// One answer as the chat completions API returns it: plain reply text with banners, numbered
// supporting facts and their sources, related products and the concept-map address, plus the
// JSON values the endpoint adds (citations, products, and the answer document of JSON mode).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "src/answer/facts/answer_reading.h"
#include "src/answer/compose/summary_composition.h"
#include "src/answer/map/concept_map.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/render/product_catalogue.h"
#include "src/serve/json_response.h"

namespace tolvaran {

// Characters of a citation's quote shown in the reply and the answer document.
inline constexpr std::size_t kChatQuoteChars = 200;

struct ChatAnswer {
  std::string text;       // the assistant message in plain mode
  JsonDocument sources;   // one citation object per citation
  JsonDocument products;  // at most three product objects
  JsonDocument document;  // the answer as a JSON object: the content in JSON mode
};

// Never fails and keeps no state; reads the catalogue only. `reading` is the answer's reading of
// its question (answer_reading.h), taken as it is by the layout and the products.
ChatAnswer render_chat_answer(std::string_view question, std::span<const SupportingFact> facts, bool matched,
                              const ConceptMap& concept_map, std::span<const SummarySection> summary,
                              std::uint16_t web_port, const ProductCatalogue& catalogue,
                              const AnswerReading& reading = {});

}  // namespace tolvaran
