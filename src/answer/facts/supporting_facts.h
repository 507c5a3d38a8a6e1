#pragma once
// Building a SupportingFact from a module's tables: the fact row, its statement rebuilt from
// the vocabulary, the two entity names, the relation name and, on request, the source.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {

// The fact `fact_id` of the module at `module_position`, carrying `score`. Nothing when the
// position is not a loaded module or the fact row is missing; any other missing piece leaves
// its text empty. The source table is read only `with_source`.
std::optional<SupportingFact> build_supporting_fact(const KnowledgeBase& kb, std::uint64_t module_position,
                                                    std::uint32_t fact_id, float score, bool with_source);

// What build_supporting_fact gives without the source and the two entity names, from the
// fact's row already read from `module` (the module at `module_position`).
SupportingFact build_fact_from_row(const KnowledgeBase& kb, const ModuleFile& module, std::uint64_t module_position,
                                   std::uint32_t fact_id, const FactRow& row, float score);

// Gives `fact`, built earlier without its source from the same fact, the source that
// build_supporting_fact would read with_source. False, leaving `fact` as it was, exactly when
// build_supporting_fact would give nothing.
bool attach_fact_source(const KnowledgeBase& kb, std::uint64_t module_position, std::uint32_t fact_id,
                        SupportingFact& fact);

// A statement-table row (LEB128 word numbers) as text. Numbers that are 0 or beyond the
// vocabulary's word count are skipped. Two words are separated by one space only when both
// begin with an ASCII letter or digit; an empty word joins its neighbours. Invalid UTF-8 is
// replaced by U+FFFD.
std::string rebuild_statement(const ModuleFile& module, std::string_view row);

}  // namespace tolvaran
