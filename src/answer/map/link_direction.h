#pragma once
// Which way a concept-map link reads. A link is drawn from its topic to its leaf, so a fact
// whose subject is the leaf is read backwards: "warfarin IS_A anticoagulant" drawn under
// "anticoagulant" says "anticoagulant HAS_KIND warfarin", or "IS_A <-" where the module has no
// name for that reading.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

// The fact runs from the link's topic to its leaf, or the other way.
inline constexpr std::string_view kOutgoingArrow = "->";
inline constexpr std::string_view kIncomingArrow = "<-";

// Where a fact with `relation` read from its object to its subject has a name among
// `module_relations` (the names of the fact's module), that name's index: the relation's own for a
// relation that reads the same both ways (SIMILAR_TO), else the inverse's (HAS_KIND of IS_A,
// SUBSTANCE_OF of CONTAINS).
std::optional<std::size_t> index_read_backwards(std::string_view relation, std::span<const std::string> module_relations);

// The label of a fact with `relation` read from its object to its subject: the relation itself
// when it reads the same both ways (SIMILAR_TO) or is empty, the module's name for the other
// reading where `module_relations` holds one (HAS_KIND of IS_A, SUBSTANCE_OF of CONTAINS),
// else the relation, a space and kIncomingArrow.
std::string relation_read_backwards(std::string_view relation, std::span<const std::string> module_relations);

// True when two labels that join one topic to one leaf state one link: one reads the fact
// forwards and the other backwards ("IS_A" and "HAS_KIND <-"), under one name or inverse names.
bool labels_state_same_link(std::string_view a, std::string_view b);

}  // namespace tolvaran
