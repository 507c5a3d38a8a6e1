#pragma once
// The failure of reading a JSON document: a message and the line and column where the reader
// noticed it. The messages of the typed readers follow fixed patterns ("invalid type: {},
// expected {}", "missing field `{}`", ...) because callers show them to users and tests pin them.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "engine/json/json_value.h"

namespace orvalin::json {

enum class JsonErrorKind : std::uint8_t {
  Syntax,      // the text is not well-formed JSON
  EndOfInput,  // the text ended while a value was still open
  Data,        // well-formed JSON of the wrong shape, type or range
};

struct JsonError {
  JsonErrorKind kind = JsonErrorKind::Data;
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

// "{message} at line {line} column {column}".
std::string describe(const JsonError& error);

JsonError data_error(std::string message, TextPosition at);

// How a message names the value met: "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map" or "null".
std::string describe_value(const JsonValue& value);

// "invalid type: {value}, expected {expected}", at the value.
JsonError invalid_type(const JsonValue& value, std::string_view expected);
// "invalid value: {what}, expected {expected}".
JsonError invalid_value(std::string_view what, std::string_view expected, TextPosition at);
// "invalid length {length}, expected {expected}".
JsonError invalid_length(std::size_t length, std::string_view expected, TextPosition at);
JsonError missing_field(std::string_view key, TextPosition at);    // "missing field `{key}`"
JsonError duplicate_field(std::string_view key, TextPosition at);  // "duplicate field `{key}`"
// "unknown variant `{name}`, expected `a`", "... expected `a` or `b`" or "... expected one of
// `a`, `b`, `c`".
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> variants, TextPosition at);

}  // namespace orvalin::json
