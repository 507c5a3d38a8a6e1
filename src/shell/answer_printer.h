#pragma once
// One answer as console text: header, summary, the laid-out answer, the numbered supporting
// facts with their sources and evidence bars, the related questions and the concept-map pointer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/modules/knowledge_base.h"
#include "src/shell/console_style.h"

namespace tolvaran {

// Characters of an evidence bar, and where long fact texts are cut.
inline constexpr std::size_t kEvidenceBarWidth = 48;
inline constexpr std::size_t kSourceTitleChars = 120;
inline constexpr std::size_t kSourceUrlChars = 160;
inline constexpr std::size_t kQuoteChars = 140;
inline constexpr std::uint64_t kPrintedRelatedQuestions = 5;

// The bar for `evidence` against the answer's best `reference` (at least 1): a run of '#' for
// the share of 48 (halves rounded away from zero) and '-' for the rest; with colour, wrapped in
// SGR 92 (share >= 0.66), 93 (>= 0.33) or 97 and reset after.
std::string evidence_bar(std::uint64_t evidence, std::uint64_t reference, bool colour);

// "5x", or "2x (2 sources)" when two or more distinct sources state the fact.
std::string evidence_label(std::uint64_t evidence, std::uint64_t source_count);

// Answers the question and writes it to terminal.out (a failure only to terminal.err). Gives
// back the related questions in printed order, numbered from 1; empty when the answer failed,
// found nothing, or proposed none.
std::vector<std::string> print_answer(const KnowledgeBase& base, std::string_view question, std::uint64_t fact_limit,
                                      std::uint16_t web_port, const Terminal& terminal);

}  // namespace tolvaran
