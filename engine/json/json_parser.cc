/*
 * Turns JSON text into a JsonValue tree in one left-to-right pass by recursive descent. Control
 * runs from document() to parse_value(), which picks a reader by the first character; arrays and
 * objects call back into parse_value() for what they hold. The readers share one cursor with its
 * line bookkeeping: each starts on the first character of its construct and leaves the cursor just
 * past the last one. The first failure is handed up through the callers and ends the parse, so a
 * partial tree is never returned.
 */
#include "engine/json/json_parser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "base/text/hex.h"
#include "base/text/unicode.h"

namespace orvalin::json {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonResult<JsonValue> document() {
    skip_whitespace();
    auto value = parse_value(0);
    if (!value) return value;
    skip_whitespace();
    if (pos_ < text_.size()) return std::unexpected(syntax("trailing characters", here()));
    return value;
  }

 private:
  std::string_view text_;
  // Move it with advance() wherever a line feed may stand: line_ and line_start_ are updated only
  // there, and a line feed passed by a bare increment would shift all later positions.
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;  // offset of the first byte of the current line
  std::size_t values_ = 0;

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  // The position of the character at pos_ (or just past the text at its end).
  TextPosition here() const {
    // At the end there is no character to point at, so the column is that of the last byte: for
    // "[1" the cursor is 2 and the column 2, not 3.
    const std::size_t column = at_end() ? pos_ - line_start_ : pos_ - line_start_ + 1;
    return TextPosition{line_, column};
  }
  // The position of the last character consumed.
  TextPosition previous() const { return TextPosition{line_, pos_ - line_start_}; }

  void advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
    }
    ++pos_;
  }

  void skip_whitespace() {
    while (!at_end()) {
      const char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      advance();
    }
  }

  static JsonError syntax(std::string message, TextPosition at) {
    return JsonError{JsonErrorKind::Syntax, std::move(message), at.line, at.column};
  }
  JsonError end_of_input(std::string message) const {
    const TextPosition at = here();
    return JsonError{JsonErrorKind::EndOfInput, std::move(message), at.line, at.column};
  }

  // depth is the number of arrays and objects already open around the value, 0 at the top level.
  // Callers skip whitespace first, since begin is taken where the cursor stands.
  JsonResult<JsonValue> parse_value(int depth) {
    if (at_end()) return std::unexpected(end_of_input("end of input while a value was expected"));
    // Counted before it is read, so a container comes ahead of its contents: "[1,2]" makes 3. The
    // count runs over the whole document.
    if (++values_ > kMaxValues) return std::unexpected(syntax("too many values", here()));
    JsonValue value;
    value.begin = here();
    const char c = peek();
    switch (c) {
      case 'n':
        if (auto r = literal("null"); !r) return std::unexpected(r.error());
        value.kind = JsonValue::Kind::Null;
        break;
      case 't':
      case 'f': {
        if (auto r = literal(c == 't' ? "true" : "false"); !r) return std::unexpected(r.error());
        value.kind = JsonValue::Kind::Boolean;
        value.boolean = c == 't';
        break;
      }
      case '"': {
        auto text = parse_string();
        if (!text) return std::unexpected(text.error());
        value.kind = JsonValue::Kind::String;
        value.text = std::move(*text);
        break;
      }
      case '[':
      case '{': {
        // Checked before the container is entered, which bounds the recursion and so the stack
        // used: the 127th level arrives with depth 126 and passes, the 128th with 127 and is
        // refused at its opening bracket.
        if (depth + 1 > kMaxNesting) return std::unexpected(syntax("recursion limit exceeded", here()));
        auto r = c == '[' ? parse_array(value, depth + 1) : parse_object(value, depth + 1);
        if (!r) return std::unexpected(r.error());
        break;
      }
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          if (auto r = parse_number(value); !r) return std::unexpected(r.error());
          break;
        }
        return std::unexpected(syntax("expected a value", here()));
    }
    // Each reader stopped just past its last character, so "true" at the start of a line gets
    // columns 1 to 4.
    value.end = previous();
    return value;
  }

  // Does not look past the word: for "nullx" it succeeds, and document() then finds the x as a
  // trailing character.
  JsonResult<void> literal(std::string_view word) {
    for (char expected : word) {
      if (at_end()) return std::unexpected(end_of_input("end of input inside a literal"));
      if (peek() != expected) return std::unexpected(syntax("expected a value", here()));
      advance();
    }
    return {};
  }

  // Walks the number by the JSON grammar first and converts afterwards, because std::from_chars
  // alone would let through forms such as "01" or "1." that JSON forbids.
  JsonResult<void> parse_number(JsonValue& value) {
    const std::size_t start = pos_;
    bool negative = false;
    bool integer = true;
    if (peek() == '-') {
      negative = true;
      advance();
    }
    auto digits = [&]() -> JsonResult<void> {
      if (at_end()) return std::unexpected(end_of_input("end of input inside a number"));
      if (peek() < '0' || peek() > '9') return std::unexpected(syntax("invalid number", here()));
      while (!at_end() && peek() >= '0' && peek() <= '9') advance();
      return {};
    };
    // A leading zero must be the whole integer part: "0", "-0" and "0.5" pass, "01" does not.
    if (!at_end() && peek() == '0') {
      advance();
      if (!at_end() && peek() >= '0' && peek() <= '9') return std::unexpected(syntax("invalid number", here()));
    } else if (auto r = digits(); !r) {
      return r;
    }
    if (!at_end() && peek() == '.') {
      integer = false;
      advance();
      if (auto r = digits(); !r) return r;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integer = false;
      advance();
      if (!at_end() && (peek() == '+' || peek() == '-')) advance();
      if (auto r = digits(); !r) return r;
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    const char* first = number.data();
    const char* last = number.data() + number.size();
    if (integer) {
      if (negative) {
        std::int64_t v = 0;
        // A failed conversion is no error yet: -9223372036854775809 is one below the 64-bit range
        // and goes on to the double read below. "-0" succeeds and is stored as Negative with the
        // value 0.
        if (std::from_chars(first, last, v).ec == std::errc()) {
          value.kind = JsonValue::Kind::Negative;
          value.negative_value = v;
          return {};
        }
      } else {
        std::uint64_t v = 0;
        if (std::from_chars(first, last, v).ec == std::errc()) {
          value.kind = JsonValue::Kind::Unsigned;
          value.unsigned_value = v;
          return {};
        }
      }
      // Too large for 64 bits: kept as a double, as JSON readers commonly do.
    }
    double v = 0.0;
    auto result = std::from_chars(first, last, v);
    // std::from_chars gives this one code both for too large and for too small and leaves v
    // unchanged, so the read is repeated in long double to tell the two apart.
    if (result.ec == std::errc::result_out_of_range) {
      // Too small for a double reads as zero (or the nearest double); too large is refused.
      long double wide = 0.0L;
      result = std::from_chars(first, last, wide);
      // With a long double of wider range, "1e-400" is read as a tiny value and narrows to zero,
      // while "1e400" is above the double maximum and is refused.
      if (result.ec == std::errc() && std::fabs(wide) <= std::numeric_limits<double>::max()) {
        v = static_cast<double>(wide);
      } else {
        result.ec = std::errc::result_out_of_range;
      }
    }
    if (result.ec != std::errc() || result.ptr != last) {
      return std::unexpected(syntax("number out of range", previous()));
    }
    value.kind = JsonValue::Kind::Float;
    value.float_value = v;
    return {};
  }

  // Reads exactly four digits, the highest first: "00E9" gives 0, 0, 14, then 14 * 16 + 9 = 233.
  // The result may be half of a surrogate pair.
  JsonResult<std::uint32_t> hex4() {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return std::unexpected(end_of_input("end of input inside a string"));
      const int digit = tolvaran::hex_digit_value(peek());
      if (digit < 0) return std::unexpected(syntax("invalid \\u escape", here()));
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
      advance();
    }
    return unit;
  }

  // At the opening quote; leaves pos_ after the closing quote.
  JsonResult<std::string> parse_string() {
    advance();
    std::string out;
    while (true) {
      // Copy a run of plain characters at once and check that it is UTF-8.
      const std::size_t run_start = pos_;
      while (!at_end()) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and pass for a control character.
        const unsigned char c = static_cast<unsigned char>(peek());
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++pos_;  // no line feed can be in the run: it is a control character
      }
      const std::string_view run = text_.substr(run_start, pos_ - run_start);
      // Checking run by run loses nothing: a run ends at an ASCII byte or the end of the text, and
      // neither can fall inside a whole multi-byte sequence. The error points at the start of the
      // run, not at the bad byte.
      if (!tolvaran::is_valid_utf8(run)) {
        return std::unexpected(syntax("invalid UTF-8 in a string", TextPosition{line_, run_start - line_start_ + 1}));
      }
      out.append(run);
      if (at_end()) return std::unexpected(end_of_input("end of input inside a string"));
      const char c = peek();
      if (c == '"') {
        advance();
        return out;
      }
      if (c != '\\') return std::unexpected(syntax("control character in a string", here()));
      advance();
      if (at_end()) return std::unexpected(end_of_input("end of input inside a string"));
      const char escape = peek();
      // Kept before the cursor moves on, so a bad surrogate pair is reported at the u of its first
      // escape.
      const TextPosition escape_at = here();
      advance();
      switch (escape) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          auto unit = hex4();
          if (!unit) return std::unexpected(unit.error());
          char32_t code_point = *unit;
          if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            return std::unexpected(syntax("unpaired surrogate in a \\u escape", escape_at));
          }
          if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const std::string_view next = text_.substr(pos_, 2);
            if (next != "\\u") {
              // Text that stops after the high half, or after the next backslash, is cut short
              // rather than wrong, so it fails as EndOfInput; with other text following it is a
              // Syntax error.
              if (next.size() < 2 && std::string_view("\\u").starts_with(next)) {
                return std::unexpected(end_of_input("end of input inside a string"));
              }
              return std::unexpected(syntax("unpaired surrogate in a \\u escape", escape_at));
            }
            advance();
            advance();
            auto low = hex4();
            if (!low) return std::unexpected(low.error());
            if (*low < 0xDC00 || *low > 0xDFFF) {
              return std::unexpected(syntax("unpaired surrogate in a \\u escape", escape_at));
            }
            // Each half carries ten bits, counted from 0x10000: D83D and DE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
          }
          tolvaran::append_utf8(out, code_point);
          break;
        }
        default:
          return std::unexpected(syntax("invalid escape", escape_at));
      }
    }
  }

  JsonResult<void> parse_array(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Array;
    advance();
    skip_whitespace();
    // The empty array is settled here because the loop below wants a value after the bracket and
    // after each comma; "[1,]" therefore fails with "expected a value".
    if (!at_end() && peek() == ']') {
      advance();
      return {};
    }
    while (true) {
      skip_whitespace();
      auto element = parse_value(depth);
      if (!element) return std::unexpected(element.error());
      value.elements.push_back(std::move(*element));
      skip_whitespace();
      if (at_end()) return std::unexpected(end_of_input("end of input inside an array"));
      if (peek() == ']') {
        advance();
        return {};
      }
      if (peek() != ',') return std::unexpected(syntax("expected `,` or `]`", here()));
      advance();
    }
  }

  JsonResult<void> parse_object(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Object;
    advance();
    skip_whitespace();
    if (!at_end() && peek() == '}') {
      advance();
      return {};
    }
    while (true) {
      skip_whitespace();
      if (at_end()) return std::unexpected(end_of_input("end of input inside an object"));
      if (peek() != '"') return std::unexpected(syntax("expected a string key", here()));
      JsonMember member;
      member.key_position = here();
      auto key = parse_string();
      if (!key) return std::unexpected(key.error());
      member.key = std::move(*key);
      skip_whitespace();
      if (at_end()) return std::unexpected(end_of_input("end of input inside an object"));
      if (peek() != ':') return std::unexpected(syntax("expected `:`", here()));
      advance();
      skip_whitespace();
      auto member_value = parse_value(depth);
      if (!member_value) return std::unexpected(member_value.error());
      member.value = std::move(*member_value);
      value.members.push_back(std::move(member));
      skip_whitespace();
      if (at_end()) return std::unexpected(end_of_input("end of input inside an object"));
      if (peek() == '}') {
        advance();
        return {};
      }
      if (peek() != ',') return std::unexpected(syntax("expected `,` or `}`", here()));
      advance();
    }
  }
};

}  // namespace

// The tree owns copies of its strings, so the text may be released once this returns.
JsonResult<JsonValue> parse_json(std::string_view text) { return Parser(text).document(); }

}  // namespace orvalin::json
