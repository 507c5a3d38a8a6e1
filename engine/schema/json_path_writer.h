#pragma once
// JSON paths: the text form, where a backslash escapes the next character and an unescaped "."
// separates segments, and the stored form, where the byte 0x01 joins the segments (in the
// column names of JSON fields and in JSON terms).
#include <string>
#include <string_view>
#include <vector>

namespace orvalin {

inline constexpr char kJsonPathSegmentSeparator = '\x01';

// The unescaped segments of a text path. "a..b" gives a, "" and b; a trailing backslash is
// dropped; the empty text gives one empty segment.
std::vector<std::string> split_json_path(std::string_view path);

// Builds a stored path one segment at a time.
class JsonPathWriter {
 public:
  // Appends a segment, after a separator unless it is the first. With expand_dots set, every
  // "." in the segment becomes a separator as well.
  void push_segment(std::string_view segment);
  void set_expand_dots(bool expand_dots) { expand_dots_ = expand_dots; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool expand_dots_ = false;
  bool first_ = true;
};

}  // namespace orvalin
