/*
 * Splits the text form of a path into segments and joins segments into the stored form.
 */
#include "engine/schema/json_path_writer.h"

#include <algorithm>

namespace orvalin {

std::vector<std::string> split_json_path(std::string_view path) {
  // Starting with one segment keeps back() valid and makes empty text yield one empty segment.
  std::vector<std::string> segments(1);
  bool escaped = false;
  for (char c : path) {
    if (escaped) {
      segments.back().push_back(c);
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '.') {
      segments.emplace_back();
    } else {
      segments.back().push_back(c);
    }
  }
  return segments;
}

void JsonPathWriter::push_segment(std::string_view segment) {
  // A flag, not path_.empty(), decides this, so an empty first segment is still followed by a
  // separator.
  if (!first_) path_.push_back(kJsonPathSegmentSeparator);
  first_ = false;
  // Marks where the new segment begins, so dots in earlier segments stay untouched.
  const std::size_t start = path_.size();
  path_.append(segment);
  if (expand_dots_) std::replace(path_.begin() + static_cast<std::ptrdiff_t>(start), path_.end(), '.', kJsonPathSegmentSeparator);
}

}  // namespace orvalin
