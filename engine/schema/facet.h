#pragma once
// Facets: hierarchical paths stored as UTF-8 segments joined by the byte 0x00 (the root is the
// empty text) and displayed as "/a/b" with slashes and backslashes inside segments escaped.
#include <string>
#include <string_view>

namespace orvalin {

inline constexpr char kFacetSegmentSeparator = '\0';

// The characters that the display escapes inside a segment: a backslash or a slash, each
// shown as the two characters backslash and slash.
constexpr std::string_view facet_separator_pattern() { return "\\/"; }

// "/" for the root; "/a\/b/c" for the segments a/b and c; a backslash displays as "\/" too.
std::string fmt_facet(std::string_view facet);

}  // namespace orvalin
