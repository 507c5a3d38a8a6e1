#pragma once
// Conditions that the modules say something treats, and the way from a condition that nothing
// treats to a broader one that something does: morning sickness is a kind of nausea, which
// ginger eases.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Whether some module holds a fact of a benefit relation whose object is an entity that the
// text names (read as a noun first).
bool is_treated_condition(const KnowledgeBase& base, std::string_view text);

// For a phrase that names a condition no fact treats, the name of its nearest broader term, in a
// module that files the phrase, that is a treated condition; none when the phrase's own entity
// is treated or no such term is found. Reads a bounded number of rows; never fails.
std::optional<std::string> find_treated_broader_condition(const KnowledgeBase& base,
                                                          std::span<const std::string> words);

}  // namespace tolvaran
