#include "base/text/unicode.h"

#include <climits>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

namespace tolvaran {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_ascii(std::string_view text) {
  for (unsigned char b : text) {
    if (b >= 0x80) return false;
  }
  return true;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One UCaseMap per thread for the root locale: no language-specific rules (Turkish dotless i,
// Lithuanian dots), but the context-sensitive Final_Sigma rule applies.
struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

const UCaseMap* root_case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open("", 0, &status);
    if (U_FAILURE(status)) {
      ucasemap_close(opened);
      opened = nullptr;
    }
    return std::unique_ptr<UCaseMap, CaseMapCloser>(opened);
  }();
  return map.get();
}

using IcuCaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                    UErrorCode*);

// Maps one valid UTF-8 piece (shorter than INT32_MAX) and appends the result. Returns false if
// ICU fails for a reason other than a short buffer.
bool append_mapped(std::string& out, std::string_view piece, IcuCaseFunction map_fn) {
  const UCaseMap* map = root_case_map();
  if (map == nullptr) return false;
  const auto src_len = static_cast<int32_t>(piece.size());
  const std::size_t base = out.size();
  // Mapping rarely grows text by more than half; a short buffer is retried at the exact size.
  std::size_t capacity = piece.size() + piece.size() / 2 + 16;
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(base + capacity);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = map_fn(map, out.data() + base, static_cast<int32_t>(capacity),
                                   piece.data(), src_len, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0 && written > 0) {
      capacity = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status) || written < 0) break;
    out.resize(base + static_cast<std::size_t>(written));
    return true;
  }
  out.resize(base);
  return false;
}

// ICU lengths are 32-bit; longer texts are mapped in pieces cut at character boundaries. A cut
// loses the Final_Sigma context across it, which only matters for texts over 256 MiB.
constexpr std::size_t kMaxCasePiece = std::size_t{1} << 28;

std::string map_case(std::string_view utf8, IcuCaseFunction map_fn, char ascii_from,
                     char ascii_to) {
  auto ascii_map = [&](std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= ascii_from && c <= ascii_to) c = static_cast<char>(c ^ 0x20);
    }
    return out;
  };
  if (is_ascii(utf8)) return ascii_map(utf8);

  const std::string valid = utf8_lossy(utf8);
  std::string out;
  out.reserve(valid.size() + 8);
  std::string_view rest = valid;
  while (!rest.empty()) {
    std::size_t cut = rest.size() <= kMaxCasePiece ? rest.size() : kMaxCasePiece;
    while (cut < rest.size() && is_continuation(static_cast<unsigned char>(rest[cut]))) --cut;
    // ICU failure is not expected for valid input; ASCII mapping keeps the result usable.
    if (!append_mapped(out, rest.substr(0, cut), map_fn)) out += ascii_map(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  return out;
}

struct Decoded {
  DecodedChar ch;
  bool valid;
};

Decoded decode(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto bad = [](std::size_t length) { return Decoded{{kReplacement, length}, false}; };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return {{lead, 1}, true};

  // Valid range of the second byte and the count of continuation bytes, per lead byte
  // (Unicode table of well-formed UTF-8 byte sequences); every later byte is 80..BF.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  std::size_t need = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong below
    if (lead == 0xED) hi = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong below
    if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF above
  } else {
    return bad(1);  // 80..C1 or F5..FF can start no character
  }

  std::size_t length = 1;
  for (std::size_t i = 0; i < need; ++i) {
    const std::size_t p = pos + length;
    if (p >= text.size()) return bad(length);
    const unsigned char b = at(p);
    const bool ok = i == 0 ? (b >= lo && b <= hi) : is_continuation(b);
    if (!ok) return bad(length);  // the maximal subpart ends before b
    value = (value << 6) | (b & 0x3F);
    ++length;
  }
  return {{value, length}, true};
}

}  // namespace

DecodedChar decode_utf8(std::string_view text, std::size_t pos) { return decode(text, pos).ch; }

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Decoded d = decode(bytes, pos);
    if (!d.valid) return false;
    pos += d.ch.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const Decoded d = decode(bytes, pos);
    if (d.valid) {
      out.append(bytes.substr(pos, d.ch.length));
    } else {
      append_utf8(out, kReplacement);
    }
    pos += d.ch.length;
  }
  return out;
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  return utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string to_lower(std::string_view utf8) {
  return map_case(utf8, ucasemap_utf8ToLower, 'A', 'Z');
}

std::string to_upper(std::string_view utf8) {
  return map_case(utf8, ucasemap_utf8ToUpper, 'a', 'z');
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  if (c > 0x10FFFF) return false;
  const int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_format_char(char32_t c) {
  return c >= 0xAD && c <= 0x10FFFF && u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    const DecodedChar d = decode_utf8(utf8, begin);
    if (!is_white_space(d.code_point)) break;
    begin += d.length;
  }
  // Walks back from the end: a character starts at the nearest non-continuation byte, because a
  // maximal subpart never swallows a byte that is not 80..BF. An ill-formed tail stops the walk.
  std::size_t end = utf8.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           is_continuation(static_cast<unsigned char>(utf8[start]))) {
      --start;
    }
    const DecodedChar d = decode_utf8(utf8, start);
    if (start + d.length != end || !is_white_space(d.code_point)) break;
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

bool contains_white_space(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const DecodedChar d = decode_utf8(utf8, pos);
    if (is_white_space(d.code_point)) return true;
    pos += d.length;
  }
  return false;
}

}  // namespace tolvaran
