#pragma once
// Turning one question into the ordered supporting facts of its answer: from the matched
// entities' rows when the modules have no search indexes, else by keyword search, scoring and
// selection of distinct claims, the matched entities' rows of modules without a usable index
// scored beside the hits. A keyword search that finds nothing for a question naming entities is
// tried again with the entities' own names, then gives way to their rows.
#include <chrono>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/question/question_profile.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// Bounds of the entity road.
inline constexpr std::size_t kSubjectRangeIds = 3000;
inline constexpr std::size_t kObjectListIds = 200;
// Hits asked of each module index on the keyword road.
inline constexpr std::size_t kHitsPerModule = 250;

// Time this process has spent in keyword search so far (widening the words with their variants
// and searching the module indexes), summed over all threads that answered; the benchmark reads
// it to show the search's share of the whole answer.
std::chrono::nanoseconds keyword_search_time();

// Best first. The error side exists for the callers' sake; no path produces it. `profile`, when
// given, is profile_question's for the question, which the keyword road then need not repeat.
Result<std::vector<SupportingFact>> retrieve_facts(const KnowledgeBase& kb, std::string_view question,
                                                   std::size_t limit, std::span<const EntityRef> entity_refs,
                                                   const QuestionProfile* profile = nullptr);

}  // namespace tolvaran
