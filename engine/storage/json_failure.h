#pragma once
// A failure of the engine's JSON reader as an I/O error: a text that ended early is an
// unexpected end of file, anything else invalid data.
#include "engine/json/json_error.h"
#include "engine/storage/io_error.h"

namespace orvalin {

// Message "{message} at line {line} column {column}"; debug form
// Error("{message}", line: {line}, column: {column}).
IoError io_error_from_json(const json::JsonError& error);

}  // namespace orvalin
