#pragma once
// Sorts an answer's cited facts into titled sections ("What it does", "Cautions", ...), folds
// near-identical facts into one line, counts the distinct sources and, for a yes/no question,
// writes the sentence that says how many statements address it and how many speak against it
// (for a question about risks: how many are cautions), or that no statement speaks of its two
// subjects together.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/compose/summary_composition.h"
#include "src/answer/question_subject.h"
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
  std::optional<std::string> summary;   // yes/no questions with at least one cited fact
  std::size_t documents = 0;            // distinct (title, url) pairs over all facts' sources
};

// Lays out the cited facts for the question; `topic` is what the answer is about (possibly
// empty) and `subjects` what the question names (its subject phrases). `about_risks` says that
// the question asks about risks: the answer's reading of the question, which the layout takes as
// it is. `summary` is
// the summary shown above the facts: a sentence of it may join the two subjects. Lines refer to
// facts by position in `facts`. Reads only texts; never fails.
AnswerLayout layout_answer(std::string_view question, std::string_view topic, std::span<const CitedFact> facts,
                           std::span<const QuestionSubject> subjects = {}, bool about_risks = false,
                           std::span<const SummarySection> summary = {});

// True when the fact says that something has no effect or lacks evidence.
bool is_negative_evidence(const CitedFact& fact);

// True when every word of `words` occurs among the text's words, exactly, as a word variant or
// as a derived form (derived_forms); false for an empty list.
bool mentions_all_words(std::string_view text, std::span<const std::string> words);

}  // namespace tolvaran
