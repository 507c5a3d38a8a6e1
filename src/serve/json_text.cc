/*
 * Appends JSON to one string as the calls come, with a stack that holds one flag per open
 * container to decide where commas go. Keys and values pass through `before_value` first. Nothing
 * checks the order of calls: the caller must balance begins and ends and follow a key with exactly
 * one value.
 */
#include "src/serve/json_text.h"

#include <fmt/format.h>

#include "base/text/unicode.h"

namespace tolvaran {

void JsonText::before_value() {
  // The value after a key takes no comma, since `key` has already placed the one before the
  // member.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  // The second and later entries get the comma: writing 1, 2 in an array gives "1", then ",2".
  first_.back() = false;
}

JsonText& JsonText::begin_object() {
  before_value();
  out_ += '{';
  first_.push_back(true);
  return *this;
}

JsonText& JsonText::end_object() {
  out_ += '}';
  first_.pop_back();
  return *this;
}

JsonText& JsonText::begin_array() {
  before_value();
  out_ += '[';
  first_.push_back(true);
  return *this;
}

JsonText& JsonText::end_array() {
  out_ += ']';
  first_.pop_back();
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  before_value();
  write_string(name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonText& JsonText::string(std::string_view text) {
  before_value();
  write_string(text);
  return *this;
}

void JsonText::write_string(std::string_view text) {
  out_ += '"';
  // Plain ASCII is only counted and then copied as one run when a special byte or the end is
  // reached.
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out_.append(text.substr(run, i - run));
    if (c >= 0x80) {
      const DecodedChar decoded = decode_utf8(text, i);
      // A genuine U+FFFD in the input takes this branch too and comes out unchanged.
      if (decoded.code_point == 0xFFFD) append_utf8(out_, 0xFFFD);
      else out_.append(text.substr(i, decoded.length));
      i += decoded.length;
    } else {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: fmt::format_to(std::back_inserter(out_), "\\u{:04x}", c);
      }
      ++i;
    }
    run = i;
  }
  out_.append(text.substr(run));
  out_ += '"';
}

JsonText& JsonText::number(std::uint64_t value) {
  before_value();
  fmt::format_to(std::back_inserter(out_), "{}", value);
  return *this;
}

JsonText& JsonText::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

JsonText& JsonText::null() {
  before_value();
  out_ += "null";
  return *this;
}

}  // namespace tolvaran
