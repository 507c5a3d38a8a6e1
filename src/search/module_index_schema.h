#pragma once
// The fields of a module's search index as searches address them: by number, not by looking
// names up in each index's own schema, which the opening checks instead.
#include <memory>

#include "engine/schema/schema.h"
#include "engine/tokenizer/token.h"

namespace tolvaran {

inline constexpr orvalin::Field kStatementField = 0;  // "default" analyzer, with frequencies and norms
inline constexpr orvalin::Field kSubjectField = 1;    // "qea_entity", with norms
inline constexpr orvalin::Field kObjectField = 2;     // "qea_entity", with norms
inline constexpr orvalin::Field kRelationField = 3;   // "raw", no norms
inline constexpr orvalin::Field kKindField = 4;       // "raw", no norms
inline constexpr orvalin::Field kTopicField = 5;      // "qea_entity", no norms
inline constexpr orvalin::Field kFactIdField = 6;     // unsigned 64-bit, fast only

inline constexpr const char* kEntityAnalyzerName = "qea_entity";

// The seven fields in number order.
orvalin::SchemaHandle canonical_module_index_schema();

// Simple tokens (runs of letters and digits, no length limit), lower-cased, no stemming.
std::unique_ptr<orvalin::Tokenizer> make_entity_analyzer();

// Whether an index's own schema was written for an older module format: it has "module_id",
// lacks "fact_id" or has it without a fast column, or lacks one of the six text fields.
bool is_old_module_index_schema(const orvalin::Schema& schema);

}  // namespace tolvaran
