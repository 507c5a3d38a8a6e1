#pragma once
// GET "/api/query": the question read from the query string, and the answer document that the
// browser page shows (summary, laid-out sections, numbered citations with their documents and
// covers, related questions, products and the concept-map graph).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/answer_question.h"
#include "src/answer/map/concept_map.h"
#include "src/modules/knowledge_base.h"
#include "src/render/product_catalogue.h"
#include "src/serve/http/http_message.h"
#include "src/serve/json_response.h"
#include "src/serve/product_suggestions.h"

namespace tolvaran {

// Facts and related questions asked for by the page.
inline constexpr std::uint64_t kQueryFactLimit = 12;
inline constexpr std::uint64_t kQueryRelatedQuestions = 5;

// The decoded value of the first "q=" piece of the query string (the text between the target's
// first '?' and the next '?' or its end, split on '&'): '+' is a space, "%XX" a byte, any other
// '%' itself, and invalid UTF-8 becomes U+FFFD. Untrimmed; none when it is empty or only white
// space, or when there is no such piece.
std::optional<std::string> read_query_question(std::string_view target);

// 400 {"error":"missing ?q="}.
HttpResponse refuse_missing_question();

// Answers the question (12 facts, 5 related questions) and responds 200 with the answer
// document, or 500 with "query failed: " and the error text.
HttpResponse build_query_json(const KnowledgeBase& base, const ProductCatalogue& catalogue, std::string_view question,
                              bool show_products);

// The answer document of an answer already given, as compact JSON text; "products" is empty
// unless `show_products`.
std::string answer_document_text(std::string_view question, const Answer& answer, const ProductCatalogue& catalogue,
                                 bool show_products);

// {"title", "url"}, plus "cover" when the address is on the book site and the compiled-in pack
// holds that book's cover.
JsonDocument make_cover_link(std::string_view title, std::string_view url);

}  // namespace tolvaran
