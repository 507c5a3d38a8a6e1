/*
 * Builds the errors reported when parsed JSON does not fit the expected data, and turns errors
 * into text. Each constructor formats its own message and passes it to data_error, which adds the
 * kind and the position; describe later joins message and position into one line.
 */
#include "engine/json/json_error.h"

#include <fmt/format.h>

#include "engine/json/number_text.h"

namespace orvalin::json {

std::string describe(const JsonError& error) {
  return fmt::format("{} at line {} column {}", error.message, error.line, error.column);
}

// The line and column are copied as given, so the caller chooses which place in the text is
// blamed.
JsonError data_error(std::string message, TextPosition at) {
  return JsonError{JsonErrorKind::Data, std::move(message), at.line, at.column};
}

// Scalars are shown with their value, while arrays and objects are only named, which keeps the
// message short however large they are.
std::string describe_value(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Boolean: return value.boolean ? "boolean `true`" : "boolean `false`";
    case JsonValue::Kind::Unsigned: return fmt::format("integer `{}`", value.unsigned_value);
    case JsonValue::Kind::Negative: return fmt::format("integer `{}`", value.negative_value);
    case JsonValue::Kind::Float: return fmt::format("floating point `{}`", format_f64(value.float_value));
    case JsonValue::Kind::String: {
      // The text as written between quotes, with quotes and backslashes escaped.
      std::string out = "string \"";
      for (char c : value.text) {
        // The text a"b comes out as string "a\"b". Other characters, line breaks included, are
        // copied unchanged.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
      }
      out.push_back('"');
      return out;
    }
    case JsonValue::Kind::Array: return "sequence";
    case JsonValue::Kind::Object: return "map";
  }
  // Reached only if `kind` holds none of the values handled above.
  return "value";
}

// Blames the position where the value begins; the other constructors take a position from the
// caller.
JsonError invalid_type(const JsonValue& value, std::string_view expected) {
  return data_error(fmt::format("invalid type: {}, expected {}", describe_value(value), expected), value.begin);
}

JsonError invalid_value(std::string_view what, std::string_view expected, TextPosition at) {
  return data_error(fmt::format("invalid value: {}, expected {}", what, expected), at);
}

JsonError invalid_length(std::size_t length, std::string_view expected, TextPosition at) {
  return data_error(fmt::format("invalid length {}, expected {}", length, expected), at);
}

JsonError missing_field(std::string_view key, TextPosition at) {
  return data_error(fmt::format("missing field `{}`", key), at);
}

JsonError duplicate_field(std::string_view key, TextPosition at) {
  return data_error(fmt::format("duplicate field `{}`", key), at);
}

// The wording depends on the number of variants: none gives a fixed phrase, one gives `a`, two
// give `a` or `b`, and three give one of `a`, `b`, `c`. The names are listed in the order passed
// in.
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> variants, TextPosition at) {
  std::string expected;
  if (variants.empty()) {
    expected = "there are no variants";
  } else if (variants.size() == 1) {
    expected = fmt::format("`{}`", variants[0]);
  } else if (variants.size() == 2) {
    expected = fmt::format("`{}` or `{}`", variants[0], variants[1]);
  } else {
    expected = "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      // The separator goes before each name but the first, so the list has no trailing comma.
      if (i > 0) expected.append(", ");
      expected.append(fmt::format("`{}`", variants[i]));
    }
  }
  return data_error(fmt::format("unknown variant `{}`, expected {}", name, expected), at);
}

}  // namespace orvalin::json
