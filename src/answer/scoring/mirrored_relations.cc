/*
 * Decides from names alone whether two relations state one link seen from its two ends. The
 * scoring pairs stand apart from the further pairs because is_inverse_pair reads only the first
 * table, while states_same_link reads both and adds symmetric names and passive forms.
 */
#include "src/answer/scoring/mirrored_relations.h"

#include <algorithm>
#include <array>
#include <utility>

#include "src/answer/scoring/candidate_word_tests.h"

namespace tolvaran {
namespace {

using NamePair = std::pair<std::string_view, std::string_view>;

// Relation names that state the same link read from the other side; each pair works both ways.
constexpr auto kScoringInverses = std::to_array<NamePair>({
    {"IS_A", "HAS_SUBTYPE"},
    {"USES", "USED_FOR"},
    {"PART_OF", "HAS_PART"},
    {"SOURCE_OF", "DERIVED_FROM"},
    {"PROTECTS_AGAINST", "PROTECTED_BY"},
});

// Further inverse names that modules use, a dictionary's among them (kinds, instances,
// members, substances, values, topics, regions and usage classes).
constexpr auto kOtherInverses = std::to_array<NamePair>({
    {"IS_A", "HAS_KIND"},
    {"IS_A", "HAS_TYPE"},
    {"TYPE_OF", "HAS_TYPE"},
    {"INSTANCE_OF", "HAS_INSTANCE"},
    {"MEMBER_OF", "HAS_MEMBER"},
    {"SUBSTANCE_OF", "CONTAINS"},
    {"LOCATED_IN", "LOCATION_OF"},
    {"HAS_VALUE", "VALUE_OF"},
    {"IN_TOPIC", "TOPIC_HAS_TERM"},
    {"IN_REGION", "REGION_HAS_TERM"},
    {"IN_USAGE", "USAGE_HAS_TERM"},
});

constexpr auto kSymmetricNames = std::to_array<std::string_view>({
    "ANTONYM_OF", "SIMILAR_TO", "RELATED_IN_FORM", "ALSO_SEE", "RELATED_TO", "EQUIVALENT_TO", "SYNONYM_OF",
    "INTERACTS_WITH", "DIFFERS_FROM", "COMBINES_WITH", "SYNERGIZES_WITH",
});

// A template because the two tables differ in length. Pairs are not chained: IS_A and TYPE_OF each
// pair with HAS_TYPE, yet do not match each other.
template <std::size_t N>
bool in_pairs(const std::array<NamePair, N>& pairs, std::string_view a, std::string_view b) {
  return std::any_of(pairs.begin(), pairs.end(), [a, b](const NamePair& pair) {
    return (a == pair.first && b == pair.second) || (a == pair.second && b == pair.first);
  });
}

}  // namespace

bool is_inverse_pair(std::string_view a, std::string_view b) { return in_pairs(kScoringInverses, a, b); }

bool is_symmetric_relation(std::string_view name) {
  return std::find(kSymmetricNames.begin(), kSymmetricNames.end(), name) != kSymmetricNames.end();
}

bool states_same_link(std::string_view a, std::string_view b) {
  // Without this, an empty name would count as the active form of a name that is just a passive
  // ending, such as D_BY.
  if (a.empty() || b.empty()) return false;
  // Equal names are settled here: SIMILAR_TO twice is one link, but IS_A twice with the ends
  // swapped makes two different claims.
  if (a == b) return is_symmetric_relation(a);
  // is_passive_form works one way only, so it is tried both ways: CONTAINED_IN with CONTAINS
  // matches only in the second call.
  return is_inverse_pair(a, b) || in_pairs(kOtherInverses, a, b) || is_passive_form(a, b) || is_passive_form(b, a);
}

}  // namespace tolvaran
