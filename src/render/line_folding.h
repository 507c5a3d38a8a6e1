#pragma once
// Folds facts of one answer section that differ only in their last or first words into one
// line: "Spinach contains iron, calcium and magnesium.", "Oranges and lemons contain vitamin C."
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "src/render/cited_facts.h"
#include "src/render/layout_line.h"

namespace tolvaran {

// One line under construction. A line holds at most 6 objects and at most 6 subjects, never two
// or more of both; `objects` is non-empty exactly when `object_prefix` is present, and likewise
// `subjects` and `subject_suffix`.
struct LineBuilder {
  std::vector<std::string> objects;
  std::vector<std::string> subjects;
  std::string text;                // the first fact's statement through clean_line_text
  std::vector<std::size_t> facts;  // cited-fact positions folded in, first fact's first
  std::optional<std::string> object_prefix;   // base text up to the object, ending with a space
  std::optional<std::string> subject_suffix;  // base text after the subject, starting with a space
  // The first fact's two entities, trimmed and lower-cased. Objects are listed only for that
  // subject and subjects only for that object: two senses of one word read alike ("A peanut is
  // a kind of legume", "A peanut is a kind of edible nut") but are different things.
  std::string subject_entity;
  std::string object_entity;
};

// Adds the fact at cited-fact position `position` to the first builder of `lines` that it folds
// into by object (same prefix and subject entity) or, failing that, by subject (same rest and
// object entity), or appends a new builder.
void fold_fact_into_lines(std::vector<LineBuilder>& lines, const CitedFact& fact, std::size_t position);

// The builder's joined text (or its own text when nothing was folded) with its facts.
LayoutLine finish_line(LineBuilder builder);

}  // namespace tolvaran
