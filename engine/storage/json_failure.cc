/*
 * Converts a JSON reader's failure into a custom I/O error, keeping line and column in the
 * structured text, where the message itself is quoted.
 */
#include "engine/storage/json_failure.h"

#include <fmt/format.h>

#include "engine/storage/debug_text.h"

namespace orvalin {

IoError io_error_from_json(const json::JsonError& error) {
  const IoErrorKind kind =
      error.kind == json::JsonErrorKind::EndOfInput ? IoErrorKind::UnexpectedEof : IoErrorKind::InvalidData;
  return IoError::custom(
      kind, json::describe(error),
      fmt::format("Error({}, line: {}, column: {})", debug_quoted(error.message), error.line, error.column));
}

}  // namespace orvalin
