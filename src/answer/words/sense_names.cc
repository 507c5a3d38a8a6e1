/*
 * Matches entity names to words after cutting a closing qualifier, and tells names from
 * descriptions by their stopwords.
 */
#include "src/answer/words/sense_names.h"

#include <algorithm>

#include "base/text/unicode.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

std::string_view without_qualifier(std::string_view name) {
  if (!name.ends_with(')')) return name;
  const std::size_t open = name.rfind(" (");
  // The last " (" counts, so "a (b) (c)" gives "a (b)"; a name that starts with it stays whole
  // rather than becoming empty.
  return open == std::string_view::npos || open == 0 ? name : name.substr(0, open);
}

bool names_sense_of(std::string_view name, std::string_view word) {
  return !word.empty() && to_lower(without_qualifier(name)) == word;
}

bool is_bare_name(std::span<const std::string> words) {
  return !words.empty() && std::none_of(words.begin(), words.end(), [](const std::string& w) { return is_stopword(w); });
}

}  // namespace tolvaran
