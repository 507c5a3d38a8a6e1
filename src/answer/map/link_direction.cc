/*
 * Decides how a relation is labelled when its fact is read from object to subject, and whether two
 * labels tell of one link. The module's own name for the reverse reading is preferred, and the
 * arrow is the fallback. The arrow that relation_read_backwards appends is what split_label later
 * takes off again.
 */
#include "src/answer/map/link_direction.h"

#include <utility>

#include "base/text/unicode.h"
#include "src/answer/scoring/mirrored_relations.h"

namespace tolvaran {
namespace {

struct DirectedName {
  std::string_view name;
  bool backwards = false;
};

// "IS_A <-" is IS_A read backwards; "IS_A ->" and "IS_A" read forwards.
DirectedName split_label(std::string_view label) {
  // "IS_A <-" loses its last two characters and then the space, giving "IS_A" and true.
  for (const auto& [arrow, backwards] : {std::pair{kIncomingArrow, true}, std::pair{kOutgoingArrow, false}}) {
    if (label.ends_with(arrow)) return {trim_white_space(label.substr(0, label.size() - arrow.size())), backwards};
  }
  return {label, false};
}

}  // namespace

std::optional<std::size_t> index_read_backwards(std::string_view relation,
                                                std::span<const std::string> module_relations) {
  const bool symmetric = is_symmetric_relation(relation);
  for (std::size_t i = 0; i < module_relations.size(); ++i) {
    const std::string& name = module_relations[i];
    // A symmetric relation looks for its own name. Any other must skip itself, and the first name
    // in module order that states the same link wins.
    if (symmetric ? name == relation : name != relation && states_same_link(relation, name)) return i;
  }
  return std::nullopt;
}

std::string relation_read_backwards(std::string_view relation, std::span<const std::string> module_relations) {
  if (relation.empty() || is_symmetric_relation(relation)) return std::string(relation);
  if (const auto inverse = index_read_backwards(relation, module_relations)) return module_relations[*inverse];
  std::string label(relation);
  label += ' ';
  label += kIncomingArrow;
  return label;
}

bool labels_state_same_link(std::string_view a, std::string_view b) {
  const DirectedName first = split_label(a);
  const DirectedName second = split_label(b);
  // Two labels read in the same direction never match, even under one name.
  return first.backwards != second.backwards && states_same_link(first.name, second.name);
}

}  // namespace tolvaran
