#pragma once
// Terms: what the inverted index is keyed by, a field and a value encoded as a one-letter type
// code followed by value bytes. Numbers are big-endian with signed values shifted by 2^63, so
// that comparing key bytes as unsigned bytes orders values by value.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/schema/bound.h"
#include "engine/schema/field_type.h"
#include "engine/schema/schema.h"

namespace orvalin {

bool is_value_type_code(std::uint8_t code);
// "Str", "U64", "I64", "F64", "Bool", "Date", "Facet", "Bytes", "Json" or "IpAddr".
std::string_view fmt_value_type(ValueType type);

using KeyBytes8 = std::array<std::uint8_t, 8>;
KeyBytes8 encode_u64_key(std::uint64_t value);
KeyBytes8 encode_i64_key(std::int64_t value);  // also dates, as nanoseconds since the epoch
KeyBytes8 encode_f64_key(double value);
std::uint64_t decode_u64_key(std::span<const std::uint8_t, 8> key);
std::int64_t decode_i64_key(std::span<const std::uint8_t, 8> key);
double decode_f64_key(std::span<const std::uint8_t, 8> key);

// A term always holds a valid type code, and a JSON term whose path is ended by 0x00 has an
// inner type code after it: the constructors refuse anything else, so the readers below never
// meet a broken term.
class Term {
 public:
  // "The term has an invalid type code" for empty bytes, an unknown code or a JSON value whose
  // end-of-path byte is its last byte.
  static std::expected<Term, std::string> from_value_bytes(Field field, std::vector<std::uint8_t> value_bytes);
  // The type code followed by the key bytes.
  static std::expected<Term, std::string> from_key_bytes(Field field, ValueType type, std::span<const std::uint8_t> key);

  Field field() const { return field_; }
  std::span<const std::uint8_t> value_bytes() const { return bytes_; }

  bool operator==(const Term&) const = default;

 private:
  Term(Field field, std::vector<std::uint8_t> bytes) : field_(field), bytes_(std::move(bytes)) {}
  friend Term make_text_term(Field field, std::string_view text);

  Field field_;
  std::vector<std::uint8_t> bytes_;
};

// 's' followed by the text's bytes, unchanged.
Term make_text_term(Field field, std::string_view text);

ValueType term_type_code(const Term& term);
// The value bytes after the type code: what a term dictionary stores.
std::span<const std::uint8_t> term_key_bytes(const Term& term);
// The same kind of bound over a copy of the term's key bytes (a JSON term keeps its path).
Bound<std::vector<std::uint8_t>> term_bound_value_bytes(const Bound<Term>& bound);
// What a fast-field range compares: for a JSON term with an end-of-path byte, the bytes after
// it and after the inner type code; otherwise the key bytes.
std::vector<std::uint8_t> term_value_bytes(const Term& term);

// "Term(field=2, type=Str, \"hello\")". A value whose bytes do not decode (wrong length, not
// UTF-8) is left out; the text cannot be made (none) only for a JSON path that is not UTF-8.
std::optional<std::string> fmt_term(const Term& term);
// "type=Str, \"hello\"" for value bytes that begin with a type code.
std::optional<std::string> fmt_value_bytes(std::span<const std::uint8_t> value_bytes);

}  // namespace orvalin
