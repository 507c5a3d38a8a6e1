#pragma once
// The "meta.json" text of a written index: its segments, settings, schema, opstamp and payload.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/schema/field_type.h"
#include "engine/schema/index_meta.h"
#include "engine/schema/schema.h"
#include "engine/schema/segment_meta.h"

namespace orvalin::kit {

// The "options" object of a schema entry, as the schema reader reads it back.
std::string field_options_json(const FieldType& type);

std::string index_meta_text(const Schema& schema, const std::vector<InnerSegmentMeta>& segments,
                            const IndexSettings& settings, std::uint64_t opstamp,
                            const std::optional<std::string>& payload);

}  // namespace orvalin::kit
