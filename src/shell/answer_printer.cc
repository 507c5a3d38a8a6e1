/*
 * Turns one question into console text in a single pass. print_answer asks the knowledge base,
 * stops early on an error or an empty result, then groups the supporting facts into citations that
 * feed both the laid-out answer and the numbered list, so the [n] marks and the list share one
 * order. The bar helpers scale evidence against the best fact of the same answer, so bars from
 * different answers cannot be compared.
 */
#include "src/shell/answer_printer.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "src/answer/answer_question.h"
#include "src/answer/compose/summary_composition.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "src/render/text_rendering.h"

namespace tolvaran {
namespace {

constexpr float kStrongShare = 0.66f;
constexpr float kMiddleShare = 0.33f;

// A reference of 0 is read as 1 to keep the division defined, and evidence above the reference is
// capped at a full share.
float evidence_share(std::uint64_t evidence, std::uint64_t reference) {
  const float ratio = static_cast<float>(evidence) / static_cast<float>(std::max<std::uint64_t>(reference, 1));
  return std::min(ratio, 1.0f);
}

std::string_view bar_colour(float share) {
  if (share >= kStrongShare) return "92";
  if (share >= kMiddleShare) return "93";
  return "97";
}

// Falls back to 1 when there are no facts or all have zero evidence, because evidence_bar expects
// a reference of at least 1.
std::uint64_t best_evidence(std::span<const CitedFact> facts) {
  std::uint64_t best = 0;
  for (const CitedFact& fact : facts) best = std::max(best, fact.evidence);
  return best == 0 ? 1 : best;
}

void write_citation(std::ostream& out, std::size_t number, const CitedFact& fact, std::uint64_t reference,
                    bool colour) {
  out << fmt::format("{}. {}\n", number, printable_text(fact.statement));
  // Text is cleaned before it is cut, so the limit is spent on the characters that are printed.
  if (!fact.source.empty())
    out << fmt::format("   source: {}\n", truncate_chars(printable_text(fact.source), kSourceTitleChars));
  if (!fact.source_url.empty())
    out << fmt::format("   url: {}\n", truncate_chars(printable_text(fact.source_url), kSourceUrlChars));
  if (!fact.quote.empty())
    out << fmt::format("   \"{}\"\n", truncate_chars(printable_text(fact.quote), kQuoteChars));
  // The bar skips printable_text, since with colour on it carries escape sequences that must reach
  // the terminal.
  out << fmt::format("   {}  {}\n", evidence_bar(fact.evidence, reference, colour),
                     evidence_label(fact.evidence, count_distinct_sources(fact)));
  out << "\n";
}

}  // namespace

std::string evidence_bar(std::uint64_t evidence, std::uint64_t reference, bool colour) {
  const float share = evidence_share(evidence, reference);
  // Evidence 5 against reference 12 is a share of about 0.417, which times 48 rounds to 20: 20
  // '#', 28 '-' and colour 93. The colour follows the share before rounding.
  const long rounded = std::lround(share * static_cast<float>(kEvidenceBarWidth));
  const std::size_t filled = static_cast<std::size_t>(std::clamp<long>(rounded, 0, kEvidenceBarWidth));
  std::string bar(filled, '#');
  bar.append(kEvidenceBarWidth - filled, '-');
  if (!colour) return bar;
  return fmt::format("\x1b[{}m{}\x1b[0m", bar_colour(share), bar);
}

std::string evidence_label(std::uint64_t evidence, std::uint64_t source_count) {
  if (source_count <= 1) return fmt::format("{}x", evidence);
  return fmt::format("{}x ({} sources)", evidence, source_count);
}

std::vector<std::string> print_answer(const KnowledgeBase& base, std::string_view question, std::uint64_t fact_limit,
                                      std::uint16_t web_port, const Terminal& terminal) {
  std::ostream& out = terminal.out;
  const std::string shown_question = printable_text(question);
  Result<Answer> answer = answer_question(base, question, fact_limit, kPrintedRelatedQuestions);
  if (!answer) {
    terminal.err << fmt::format("query error: {}\n", printable_text(answer.error().message));
    return {};
  }
  const std::vector<SupportingFact>& facts = answer->supporting_facts;
  if (facts.empty()) {
    out << fmt::format("No results for: {}\n", shown_question);
    return {};
  }

  if (answer->matched) {
    // Counts the facts before grouping, so it need not equal the last number in the list below.
    out << fmt::format("\n{} result(s) for: {}\n\n", facts.size(), shown_question);
  } else {
    out << fmt::format(
        "\nNo stored entity matches \"{}\". Showing closest related facts (may not answer the question):\n\n",
        shown_question);
  }

  const std::vector<CitedFact> citations = group_cited_facts(facts);
  const std::uint64_t reference = best_evidence(citations);
  // Asked once so that all bars of the answer are drawn the same way.
  const bool colour = colour_enabled(terminal);

  // The summary is there only for a matched answer.
  if (!answer->summary.empty()) {
    out << "--- summary ---\n\n";
    out << printable_text(format_sources(answer->summary, kTerminalSourceLimit), true);
  }

  const std::string rendered =
      render_text(layout_answer(answer->subject.value_or(""), citations, answer->reading));
  if (!rendered.empty()) out << printable_text(rendered, true) << "\n\n";

  out << "--- supporting facts (numbers match the [n] citations above) ---\n\n";
  for (std::size_t i = 0; i < citations.size(); ++i) write_citation(out, i + 1, citations[i], reference, colour);

  // The questions are returned as received and cleaned only for printing. Entry i is shown as i +
  // 1, so the order must not change between printing and returning.
  std::vector<std::string> related = std::move(answer->related_questions);
  if (!related.empty()) {
    out << "--- related questions (type a number to ask) ---\n\n";
    for (std::size_t i = 0; i < related.size(); ++i)
      out << fmt::format("  [{}] {}\n", i + 1, printable_text(related[i]));
    out << "\n";
  }

  out << "--- concept map ---\n\n";
  out << fmt::format("  http://127.0.0.1:{}/\n", web_port);
  out << "  (works while Tolvaran is running with its web page: start it without --query)\n\n";
  return related;
}

}  // namespace tolvaran
