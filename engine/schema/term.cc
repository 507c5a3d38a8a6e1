/*
 * Builds, checks, takes apart and prints terms, whose bytes are a type code followed by key bytes.
 * A term is made by from_value_bytes, which refuses bad codes, or by make_text_term, whose code is
 * fixed; the accessors rely on this and index without testing again. The number codecs are inverse
 * pairs over 8-byte keys, and printing decodes through them. fmt_value_bytes and append_value call
 * each other, because a JSON value holds a second typed value after its path.
 */
#include "engine/schema/term.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "engine/json/number_text.h"
#include "engine/schema/facet.h"
#include "engine/schema/ip_text.h"
#include "engine/schema/json_path_writer.h"
#include "engine/storage/debug_text.h"
#include "engine/storage/display_text.h"

namespace orvalin {
namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::string_view kInvalidTypeCode = "The term has an invalid type code";
constexpr std::uint8_t kJsonPathEnd = 0x00;

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint64_t load_u64_be(std::span<const std::uint8_t, 8> key) {
  std::uint64_t value = 0;
  // The first byte ends up most significant: a key ending in 01 02, with zeros before, gives 1 *
  // 256 + 2 = 258.
  for (std::uint8_t byte : key) value = (value << 8) | byte;
  return value;
}

// For a JSON term's bytes after the 'j': the position of the byte that ends the path.
std::optional<std::size_t> json_path_end(std::span<const std::uint8_t> key) {
  const auto found = std::find(key.begin(), key.end(), kJsonPathEnd);
  if (found == key.end()) return std::nullopt;
  return static_cast<std::size_t>(found - key.begin());
}

// A JSON value whose path end is followed by nothing, or by a byte that is no type code.
bool is_broken_json_value(std::span<const std::uint8_t> key) {
  const auto end = json_path_end(key);
  // A path with no end byte is not broken here. The size test must come before the index: for 'a'
  // 00 the end is 1 and the size 2, so there is no inner code to read.
  return end && (*end + 1 >= key.size() || !is_value_type_code(key[*end + 1]));
}

void append_value(ValueType type, std::span<const std::uint8_t> value, std::string& out, bool& failed) {
  // The numeric cases need exactly 8 bytes for first<8>(); with another length they append
  // nothing, and the caller's type prefix stands alone.
  const bool eight = value.size() == 8;
  switch (type) {
    case ValueType::Str:
      if (tolvaran::is_valid_utf8(as_text(value))) out.append(debug_quoted(as_text(value)));
      return;
    case ValueType::U64:
      if (eight) out.append(std::to_string(decode_u64_key(value.first<8>())));
      return;
    case ValueType::I64:
      if (eight) out.append(std::to_string(decode_i64_key(value.first<8>())));
      return;
    case ValueType::F64:
      if (eight) out.append(format_f64(decode_f64_key(value.first<8>())));
      return;
    case ValueType::Bool:
      // A bool is held as a u64 key, and any nonzero number prints as true.
      if (eight) out.append(decode_u64_key(value.first<8>()) != 0 ? "true" : "false");
      return;
    case ValueType::Date:
      if (eight) out.append(fmt_date_time(DateTime{decode_i64_key(value.first<8>())}));
      return;
    case ValueType::IpAddr:
      if (value.size() == 16) {
        std::array<std::uint8_t, 16> address{};
        std::copy(value.begin(), value.end(), address.begin());
        out.append(format_ipv6(address));
      }
      return;
    case ValueType::Bytes:
      out.push_back('[');
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out.append(", ");
        out.append(std::to_string(value[i]));
      }
      out.push_back(']');
      return;
    case ValueType::Facet:
      if (tolvaran::is_valid_utf8(as_text(value))) {
        out.append("Facet(");
        out.append(fmt_facet(as_text(value)));
        out.push_back(')');
      }
      return;
    case ValueType::Json: {
      const auto end = json_path_end(value);
      if (!end) return;
      const std::string_view path = as_text(value.first(*end));
      // Unlike a bad Str or Facet value, which is just left out, a bad path makes the whole text
      // fail.
      if (!tolvaran::is_valid_utf8(path)) {
        failed = true;
        return;
      }
      std::string shown(path);
      std::replace(shown.begin(), shown.end(), kJsonPathSegmentSeparator, '.');
      out.append("path=");
      out.append(shown);
      out.append(", ");
      // The end lies inside the value, so this subspan is valid even when nothing follows the
      // path; the inner call then returns an empty string, which is not a failure. A nested
      // failure is passed up through the flag.
      const auto inner = fmt_value_bytes(value.subspan(*end + 1));
      if (!inner) {
        failed = true;
        return;
      }
      out.append(*inner);
      return;
    }
  }
}

}  // namespace

bool is_value_type_code(std::uint8_t code) {
  // Bits over (code - 'b') of s u i f o d h b j p.
  constexpr std::uint32_t kValidCodes = 0xA61D5;
  // The two range tests keep the shift between 0 and 19. For 's' the shift is 17, and 0xA61D5 >>
  // 17 is 5, whose low bit is set; for 'c' the shift is 1 and the low bit is clear.
  return code >= 'b' && code - 'b' < 20 && ((kValidCodes >> (code - 'b')) & 1) != 0;
}

std::string_view fmt_value_type(ValueType type) {
  switch (type) {
    case ValueType::Str: return "Str";
    case ValueType::U64: return "U64";
    case ValueType::I64: return "I64";
    case ValueType::F64: return "F64";
    case ValueType::Bool: return "Bool";
    case ValueType::Date: return "Date";
    case ValueType::Facet: return "Facet";
    case ValueType::Bytes: return "Bytes";
    case ValueType::Json: return "Json";
    case ValueType::IpAddr: return "IpAddr";
  }
  return "Str";
}

KeyBytes8 encode_u64_key(std::uint64_t value) {
  KeyBytes8 key{};
  // Fills from the last byte back, taking the low byte each time: 258 puts 2 in key[7] and 1 in
  // key[6]. The index is signed so that the loop can end below zero.
  for (int i = 7; i >= 0; --i) {
    key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
  return key;
}

// Flipping the sign bit moves negatives below the rest: -1 becomes 7F FF .. FF and 0 becomes 80 00
// .. 00.
KeyBytes8 encode_i64_key(std::int64_t value) { return encode_u64_key(static_cast<std::uint64_t>(value) ^ kSignBit); }

KeyBytes8 encode_f64_key(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // Non-negative values get the top bit set and so sort above all negatives. Negatives are
  // inverted whole, since their magnitude bits grow as the value falls: -2.0 starts with 3F FF,
  // -1.0 with 40 0F and 1.0 with BF F0. -0.0 and 0.0 keep different keys, next to each other.
  return encode_u64_key((bits & kSignBit) == 0 ? bits | kSignBit : ~bits);
}

std::uint64_t decode_u64_key(std::span<const std::uint8_t, 8> key) { return load_u64_be(key); }

std::int64_t decode_i64_key(std::span<const std::uint8_t, 8> key) {
  return static_cast<std::int64_t>(load_u64_be(key) ^ kSignBit);
}

double decode_f64_key(std::span<const std::uint8_t, 8> key) {
  const std::uint64_t k = load_u64_be(key);
  // A set top bit marks a value that was non-negative, so only that bit is cleared; otherwise all
  // the bits are inverted back.
  return std::bit_cast<double>((k & kSignBit) != 0 ? k & ~kSignBit : ~k);
}

std::expected<Term, std::string> Term::from_value_bytes(Field field, std::vector<std::uint8_t> value_bytes) {
  if (value_bytes.empty() || !is_value_type_code(value_bytes[0])) return std::unexpected(std::string(kInvalidTypeCode));
  // The inner code is checked here because term_value_bytes later skips it without looking.
  if (value_bytes[0] == static_cast<std::uint8_t>(ValueType::Json) &&
      is_broken_json_value(std::span<const std::uint8_t>(value_bytes).subspan(1))) {
    return std::unexpected(std::string(kInvalidTypeCode));
  }
  return Term(field, std::move(value_bytes));
}

std::expected<Term, std::string> Term::from_key_bytes(Field field, ValueType type, std::span<const std::uint8_t> key) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(key.size() + 1);
  bytes.push_back(static_cast<std::uint8_t>(type));
  bytes.insert(bytes.end(), key.begin(), key.end());
  // Goes through the checking constructor, so a JSON key with a bad inner code is refused on this
  // route too.
  return from_value_bytes(field, std::move(bytes));
}

Term make_text_term(Field field, std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() + 1);
  bytes.push_back(static_cast<std::uint8_t>(ValueType::Str));
  bytes.insert(bytes.end(), text.begin(), text.end());
  // Uses the private constructor directly: 's' is a valid code and text needs no inner check, so
  // this cannot fail, even for empty text.
  return Term(field, std::move(bytes));
}

ValueType term_type_code(const Term& term) { return static_cast<ValueType>(term.value_bytes()[0]); }

// The span points into the term's own storage, so the term must outlive it.
std::span<const std::uint8_t> term_key_bytes(const Term& term) { return term.value_bytes().subspan(1); }

Bound<std::vector<std::uint8_t>> term_bound_value_bytes(const Bound<Term>& bound) {
  // The value of an unbounded bound is not read.
  if (bound.kind == BoundKind::Unbounded) return Bound<std::vector<std::uint8_t>>::unbounded();
  const auto key = term_key_bytes(bound.value);
  return Bound<std::vector<std::uint8_t>>{bound.kind, std::vector<std::uint8_t>(key.begin(), key.end())};
}

std::vector<std::uint8_t> term_value_bytes(const Term& term) {
  const auto key = term_key_bytes(term);
  if (term_type_code(term) == ValueType::Json) {
    // The constructors guarantee an inner type code after the end of the path.
    if (const auto end = json_path_end(key)) {
      // Skips the path, its end byte and the inner code. For the key 'a' 00 'u' and 8 number bytes
      // the end is 1, so the copy starts at 3 and holds just the number.
      const auto inner = key.subspan(*end + 2);
      return {inner.begin(), inner.end()};
    }
  }
  return {key.begin(), key.end()};
}

std::optional<std::string> fmt_value_bytes(std::span<const std::uint8_t> value_bytes) {
  // Unknown or missing codes give an empty string, while no value at all is kept for a failed JSON
  // path.
  if (value_bytes.empty() || !is_value_type_code(value_bytes[0])) return std::string();
  const auto type = static_cast<ValueType>(value_bytes[0]);
  std::string out = fmt::format("type={}, ", fmt_value_type(type));
  bool failed = false;
  append_value(type, value_bytes.subspan(1), out, failed);
  if (failed) return std::nullopt;
  return out;
}

std::optional<std::string> fmt_term(const Term& term) {
  auto value = fmt_value_bytes(term.value_bytes());
  if (!value) return std::nullopt;
  return fmt::format("Term(field={}, {})", term.field(), *value);
}

}  // namespace orvalin
