#pragma once
// Sorts an answer's cited facts into titled sections ("What it does", "Cautions", ...), folds
// near-identical facts into one line, counts the distinct sources and, for a yes/no question,
// writes the sentence of the answer's verdict: how many statements address it and how many
// speak against it (for a question about risks: how many are cautions about what was asked), or
// that no statement relates its two subjects, or makes them one. A question that asks how much
// and finds no amount is told so.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/answer_reading.h"
#include "src/render/cited_facts.h"
#include "src/render/layout_line.h"

namespace tolvaran {

struct LayoutSection {
  std::string title;
  std::vector<LayoutLine> lines;  // never empty

  friend bool operator==(const LayoutSection&, const LayoutSection&) = default;
};

struct AnswerLayout {
  std::vector<LayoutSection> sections;  // display order
  // The verdict of a yes/no question, after the note that no amount is held where the question
  // asks how much; none without a cited fact.
  std::optional<std::string> summary;
  std::size_t documents = 0;            // distinct (title, url) pairs over all facts' sources
};

// Lays out the cited facts; `topic` is what the answer is about (possibly empty). `reading` is
// the answer's reading of its question, taken as it is: whether it asks yes or no or how much,
// whether it asks about risks (cautions lead), and the verdict that the sentence under a yes/no
// question states. Lines refer to facts by position in `facts`. Never fails.
AnswerLayout layout_answer(std::string_view topic, std::span<const CitedFact> facts, const AnswerReading& reading = {});

// True when the fact says that something has no effect or lacks evidence.
bool is_negative_evidence(const CitedFact& fact);

}  // namespace tolvaran
