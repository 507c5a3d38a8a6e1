/*
 * Renders a facet as a path; an empty one gives "/".
 */
#include "engine/schema/facet.h"

namespace orvalin {

std::string fmt_facet(std::string_view facet) {
  std::string out;
  out.reserve(facet.size() + 1);
  out.push_back('/');
  for (char c : facet) {
    // Separators become bare slashes, while pattern characters gain a backslash, keeping the two
    // distinguishable.
    if (c == kFacetSegmentSeparator) {
      out.push_back('/');
    } else if (facet_separator_pattern().find(c) != std::string_view::npos) {
      out.append("\\/");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace orvalin
