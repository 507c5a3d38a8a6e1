#pragma once
// Relation names that state one link from either of its two ends: a fact "X IS_A Y" and a fact
// "Y HAS_KIND X" say the same thing, and so do "X SIMILAR_TO Y" and "Y SIMILAR_TO X". A
// dictionary records most links from both ends, and an answer states each link once.
#include <string_view>

namespace tolvaran {

// The pairs that candidate scoring reads as the question's relation taken from the other side
// (IS_A and HAS_SUBTYPE, PART_OF and HAS_PART...), either way round.
bool is_inverse_pair(std::string_view a, std::string_view b);

// A relation that reads the same both ways: "X is the opposite of Y" is "Y is the opposite of X".
bool is_symmetric_relation(std::string_view name);

// True when a fact from X to Y with relation `a` and a fact from Y to X with relation `b` state
// one link: `a` is symmetric and `b` is `a`, or the two are inverse (a listed pair, or one is
// the passive form of the other: CONTAINS and CONTAINED_IN).
bool states_same_link(std::string_view a, std::string_view b);

}  // namespace tolvaran
