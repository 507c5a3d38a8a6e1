#pragma once
// Compact JSON written straight into a string, members in the order written: the form
// `send_json` gives, without building a document tree first. Used for the largest and most
// frequent body, the page's answer document.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

class JsonText {
 public:
  JsonText& begin_object();
  JsonText& end_object();
  JsonText& begin_array();
  JsonText& end_array();
  // The member name of the value written next.
  JsonText& key(std::string_view name);
  // Quotation mark, reverse solidus and control characters escaped; other characters as UTF-8,
  // each invalid sequence written as U+FFFD.
  JsonText& string(std::string_view text);
  JsonText& number(std::uint64_t value);
  JsonText& boolean(bool value);
  JsonText& null();

  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void write_string(std::string_view text);

  std::string out_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool after_key_ = false;
};

}  // namespace tolvaran
