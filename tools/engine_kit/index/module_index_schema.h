#pragma once
// The schema of a module's search index: six text fields that keyword search addresses by
// number, and the fast `fact_id` column that turns a hit into a fact.
#include "engine/schema/schema.h"

namespace orvalin::kit {

inline constexpr Field kModuleStatementField = 0;  // "default" analyzer, with frequencies and norms
inline constexpr Field kModuleSubjectField = 1;    // "qea_entity", with norms
inline constexpr Field kModuleObjectField = 2;     // "qea_entity", with norms
inline constexpr Field kModuleRelationField = 3;   // "raw", no norms
inline constexpr Field kModuleKindField = 4;       // "raw", no norms
inline constexpr Field kModuleTopicField = 5;      // "qea_entity", no norms
inline constexpr Field kModuleFactIdField = 6;     // u64, fast only

SchemaHandle module_index_schema();

}  // namespace orvalin::kit
