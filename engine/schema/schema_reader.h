#pragma once
// Reading a schema from its stored form: a JSON array of entries in Field order, each an
// object with "name", "type" and "options" in any order (other keys ignored).
#include "engine/json/json_error.h"
#include "engine/json/json_value.h"
#include "engine/schema/schema.h"

namespace orvalin {

json::JsonResult<SchemaHandle> deserialize_schema(const json::JsonValue& value);

}  // namespace orvalin
