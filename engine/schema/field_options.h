#pragma once
// The options records of schema fields: which index structures a field has (terms and
// postings, field norms, a fast-field column, stored values) and which tokenizer split its text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace orvalin {

// What the postings of an indexed text or JSON field record.
enum class RecordOption : std::uint8_t {
  Basic = 0,                  // document ids
  WithFreqs = 1,              // and term frequencies
  WithFreqsAndPositions = 2,  // and positions
};

// The time resolution of a date field's values as the index writer kept them.
enum class DatePrecision : std::uint8_t { Seconds = 0, Milliseconds = 1, Microseconds = 2, Nanoseconds = 3 };

// The registered name of a tokenizer. The built-in name fits the short-string buffer, so the
// default allocates nothing.
struct TokenizerName {
  std::string name = "default";

  TokenizerName() = default;
  explicit TokenizerName(std::string text) : name(std::move(text)) {}
  bool operator==(const TokenizerName&) const = default;
};

struct TextFieldIndexing {
  RecordOption record = RecordOption::Basic;
  bool fieldnorms = true;
  TokenizerName tokenizer;

  bool operator==(const TextFieldIndexing&) const = default;
};

struct FastFieldIsEnabled {
  bool enabled = false;
  bool operator==(const FastFieldIsEnabled&) const = default;
};
struct FastFieldEnabledWithTokenizer {
  TokenizerName with_tokenizer;
  bool operator==(const FastFieldEnabledWithTokenizer&) const = default;
};

struct FastFieldTextOptions {
  using IsEnabled = FastFieldIsEnabled;
  using EnabledWithTokenizer = FastFieldEnabledWithTokenizer;
  std::variant<IsEnabled, EnabledWithTokenizer> value;

  // A column exists when enabled by flag or by naming its tokenizer.
  bool is_enabled() const {
    const auto* flag = std::get_if<IsEnabled>(&value);
    return flag == nullptr || flag->enabled;
  }
  bool operator==(const FastFieldTextOptions&) const = default;
};

struct TextOptions {
  std::optional<TextFieldIndexing> indexing;  // present: the field is indexed
  bool stored = false;
  FastFieldTextOptions fast;
  bool coerce = false;

  bool operator==(const TextOptions&) const = default;
};

// Options of the U64, I64, F64 and Bool fields.
struct NumericOptions {
  bool indexed = false;
  bool fieldnorms = false;
  bool fast = false;
  bool stored = false;
  bool coerce = false;

  bool operator==(const NumericOptions&) const = default;
};

struct DateOptions {
  bool indexed = false;
  bool fieldnorms = false;
  bool fast = false;
  bool stored = false;
  DatePrecision precision = DatePrecision::Seconds;

  bool operator==(const DateOptions&) const = default;
};

struct FacetOptions {
  bool stored = false;

  bool operator==(const FacetOptions&) const = default;
};

struct BytesOptions {
  bool indexed = false;
  bool fieldnorms = false;
  bool fast = false;
  bool stored = false;

  bool operator==(const BytesOptions&) const = default;
};

struct JsonObjectOptions {
  bool stored = false;
  std::optional<TextFieldIndexing> indexing;  // present: the field is indexed
  FastFieldTextOptions fast;
  bool expand_dots_enabled = false;  // a dot inside a key of the values separates path segments

  bool operator==(const JsonObjectOptions&) const = default;
};

// Note the order: the stored form lists fast first.
struct IpAddrOptions {
  bool fast = false;
  bool stored = false;
  bool indexed = false;
  bool fieldnorms = false;

  bool operator==(const IpAddrOptions&) const = default;
};

std::string_view record_option_name(RecordOption option);      // "Basic", "WithFreqs", ...
std::string_view date_precision_name(DatePrecision precision);  // "Seconds", ...

}  // namespace orvalin
