/*
 * Each family is a fixed table of names or name beginnings, and a test scans its table or makes a
 * single comparison. Prefix families take in inflected and extended names, so TREAT covers TREATS,
 * while exact families need the whole name. The tests keep no state and do not consult one
 * another, and families overlap, so a caller that wants one family per name must choose the order
 * in which it asks. An empty name belongs to no family.
 */
#include "src/answer/facts/relation_families.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tolvaran {
namespace {

// Order matters only in that the first match ends the search.
constexpr std::array<std::string_view, 30> kBenefitPrefixes = {
    "PREVENT",  "DECREASE",   "INCREASE",     "INHIBIT",        "ALLEVIATE",       "TREAT",     "CURE",   "PROTECT",
    "MITIGATE", "IMPROVE",    "RESTORE",      "SUPPORT",        "REGULATE",        "USED_FOR",  "USES",   "ENABLE",
    "AFFECT",   "COUNTERACT", "PRESERVE",     "CONTROL",        "CLEAN",           "SYNERGIZE", "TARGET", "NO_EFFECT",
    "FAILS_TO", "NOT_",       "INSUFFICIENT", "LACKS_EVIDENCE", "HAS_APPLICATION", "APPLIES_TO"};

// INCREASE is in the benefit family too.
constexpr std::array<std::string_view, 11> kHarmPrefixes = {"CAUSE",      "TRIGGER",    "AGGRAVATE", "DAMAGE",
                                                            "DISRUPT",    "ANTAGONIZE", "INTERACTS", "INCREASE",
                                                            "ACCUMULATE", "EXCEED",     "DEPLETE"};

// Each entry is in kHarmPrefixes as well, so a caution relation is also a harm relation. The
// reverse does not hold: CAUSES is a harm but not a caution. A new caution needs an entry in both
// tables to keep this so.
constexpr std::array<std::string_view, 5> kCautionPrefixes = {"AGGRAVATE", "DAMAGE", "DISRUPT", "ANTAGONIZE",
                                                               "INTERACTS"};

constexpr std::array<std::string_view, 12> kCompositionNames = {
    "CONTAINS",  "PROVIDES",  "HAS_PART",    "PRODUCES",    "LACKS",        "PART_OF",
    "SOURCE_OF", "LACKED_BY", "PROVIDED_BY", "PRODUCED_BY", "CONTAINED_IN", "DERIVED_FROM"};

// Composition names under which the subject holds the object ("spinach contains iron"), and
// those under which the object holds the subject. Parts are what a thing is made up of, not
// what it holds.
constexpr std::array<std::string_view, 4> kHoldingNames = {"CONTAINS", "PROVIDES", "PRODUCES", "SOURCE_OF"};
// This table and kHoldingNames are disjoint parts of kCompositionNames and do not cover it: LACKS,
// PART_OF and HAS_PART are composition names in neither. Moving a name from one to the other
// reverses which end is read as the holder.
constexpr std::array<std::string_view, 3> kHeldNames = {"CONTAINED_IN", "PROVIDED_BY", "PRODUCED_BY"};

// PART_OF, HAS_PART, PRODUCED_BY and DERIVED_FROM are composition names too.
constexpr std::array<std::string_view, 22> kTaxonomyNames = {
    "IS_A",         "TYPE_OF",       "PART_OF",       "HAS_TYPE",     "HAS_PART",     "MEASURES",
    "BELONGS_TO",   "HAS_MEMBER",    "SIMILAR_TO",    "LOCATED_IN",   "QUANTIFIES",   "HAS_SUBTYPE",
    "INSTANCE_OF",  "LOCATION_OF",   "PRODUCED_BY",   "MEASURED_BY",  "HAS_INSTANCE", "DIFFERS_FROM",
    "DERIVED_FROM", "EQUIVALENT_TO", "COMBINES_WITH", "QUANTIFIED_AS"};

// IS_TYPE_OF and IS_KIND_OF are not in kTaxonomyNames, so passing this test does not imply passing
// is_taxonomy_relation.
constexpr std::array<std::string_view, 5> kBroaderTermNames = {"IS_A", "TYPE_OF", "INSTANCE_OF", "IS_TYPE_OF",
                                                               "IS_KIND_OF"};
// How a word is formed from another: derived forms, the words an adjective pertains to, participles.
constexpr std::array<std::string_view, 4> kWordFormNames = {"RELATED_IN_FORM", "PERTAINS_TO", "PARTICIPLE_OF",
                                                            "DERIVED_FORM"};

// Under these the two ends are one thing by two names: "Dog is another word for domestic dog".
constexpr std::array<std::string_view, 3> kSamenessNames = {"EQUIVALENT_TO", "SYNONYM_OF", "SAME_AS"};

// These are benefit prefixes too, so NO_EFFECT_ON passes both tests, and a caller that keeps
// denials apart from benefits must ask for both. The underscore in NOT_ keeps out a name such as
// NOTED_IN.
constexpr std::array<std::string_view, 5> kContraryPrefixes = {"NO_EFFECT", "FAILS_TO", "NOT_", "LACKS_EVIDENCE",
                                                                "INSUFFICIENT"};
// Both are harm prefixes but not caution prefixes.
constexpr std::array<std::string_view, 2> kCausePrefixes = {"CAUSE", "TRIGGER"};
constexpr std::string_view kPropertyName = "HAS_PROPERTY";
constexpr std::array<std::string_view, 2> kOppositeNames = {"ANTONYM_OF", "OPPOSITE_OF"};

// Only the start of the name counts: PREVENTS_DAMAGE would be a benefit and not a harm.
template <std::size_t N>
bool starts_with_any(std::string_view name, const std::array<std::string_view, N>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// Whole names matter here: by prefix, the composition name LACKS would also claim
// LACKS_EVIDENCE_FOR, which is contrary evidence.
template <std::size_t N>
bool equals_any(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool is_benefit_relation(std::string_view name) { return starts_with_any(name, kBenefitPrefixes); }

bool is_harm_relation(std::string_view name) { return starts_with_any(name, kHarmPrefixes); }

bool is_caution_relation(std::string_view name) { return starts_with_any(name, kCautionPrefixes); }

bool is_composition_relation(std::string_view name) { return equals_any(name, kCompositionNames); }

bool is_holding_relation(std::string_view name) { return equals_any(name, kHoldingNames); }

bool is_held_relation(std::string_view name) { return equals_any(name, kHeldNames); }

bool is_part_of_relation(std::string_view name) { return name == "PART_OF"; }

bool is_has_part_relation(std::string_view name) { return name == "HAS_PART"; }

bool is_taxonomy_relation(std::string_view name) { return equals_any(name, kTaxonomyNames); }

bool is_broader_term_relation(std::string_view name) { return equals_any(name, kBroaderTermNames); }

bool is_sameness_relation(std::string_view name) { return equals_any(name, kSamenessNames); }

bool is_word_form_relation(std::string_view name) { return equals_any(name, kWordFormNames); }

bool is_contrary_evidence_relation(std::string_view name) { return starts_with_any(name, kContraryPrefixes); }

// SIMILAR_TO is a taxonomy name but not a sameness name, so likeness does not make two ends one
// thing.
bool is_similarity_relation(std::string_view name) { return name == "SIMILAR_TO"; }

bool is_opposite_relation(std::string_view name) { return equals_any(name, kOppositeNames); }

bool is_cause_relation(std::string_view name) { return starts_with_any(name, kCausePrefixes); }

bool is_property_relation(std::string_view name) { return name == kPropertyName; }

}  // namespace tolvaran
