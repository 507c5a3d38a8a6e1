#pragma once
// A parsed JSON document that keeps what the typed readers need and a plain tree loses: every
// member of an object in the order written (repeated keys included, so that readers can refuse
// them), the kind of each number, and where in the text each value stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvalin::json {

// A place in the text: lines count from 1; the column counts the bytes of the line up to and
// including the character meant (0 before the first character of a line).
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

struct JsonMember;

struct JsonValue {
  enum class Kind : std::uint8_t {
    Null,
    Boolean,
    Unsigned,  // an integer >= 0 that fits 64 bits
    Negative,  // an integer < 0 that fits 64 bits signed
    Float,     // a number with a fraction or an exponent, or an integer too large for 64 bits
    String,
    Array,
    Object,
  };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0.0;
  std::string text;                 // String: the unescaped UTF-8 text
  std::vector<JsonValue> elements;  // Array
  std::vector<JsonMember> members;  // Object, in the order written
  TextPosition begin;               // the value's first character
  TextPosition end;                 // its last character (a closing bracket for containers)

  bool is_null() const { return kind == Kind::Null; }
  bool is_boolean() const { return kind == Kind::Boolean; }
  bool is_string() const { return kind == Kind::String; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }
};

struct JsonMember {
  std::string key;
  TextPosition key_position;
  JsonValue value;
};

}  // namespace orvalin::json
