#include "src/answer/selection/mirrored_links.h"

#include <string>
#include <string_view>

#include "base/text/unicode.h"
#include "src/answer/scoring/mirrored_relations.h"

namespace tolvaran {
namespace {

std::string key(std::string_view name) { return to_lower(trim_white_space(name)); }

bool joins_the_other_way(const SupportingFact& a, const SupportingFact& b) {
  const std::string a_subject = key(a.subject);
  const std::string a_object = key(a.object);
  return !a_subject.empty() && a_subject != a_object && a_subject == key(b.object) && a_object == key(b.subject);
}

}  // namespace

bool is_mirrored_link(WordedFact a, WordedFact b) {
  if (a.fact.module != b.fact.module || !states_same_link(a.fact.relation, b.fact.relation)) return false;
  if (joins_the_other_way(a.fact, b.fact)) return true;
  return !a.words.empty() && a.words == b.words && key(a.fact.subject) != key(a.fact.object);
}

}  // namespace tolvaran
