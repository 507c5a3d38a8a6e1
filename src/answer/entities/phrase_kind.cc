#include "src/answer/entities/phrase_kind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/other_word_senses.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/words/sense_names.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/tokenizer.h"
#include "src/answer/facts/relation_families.h"
#include "src/modules/module_serials.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

// The broader terms that say what kind a dictionary's sense is, each with its kind: the
// dictionary's own top terms for people, drugs, ill health and what is eaten or grown.
struct KindTerm {
  std::string_view term;
  PhraseKind kind;
};
constexpr auto kKindTerms = std::to_array<KindTerm>({
    {"person", PhraseKind::Person},
    {"drug", PhraseKind::Medicine},
    // The pill is filed as a device that prevents conception, beside the coil.
    {"contraceptive", PhraseKind::Medicine},
    {"condition", PhraseKind::Condition},
    {"symptom", PhraseKind::Condition},
    {"food", PhraseKind::Taken},
    {"plant", PhraseKind::Taken},
    {"plant part", PhraseKind::Taken},
    // An operation is a state that a caution may concern, whatever kind of act it also is.
    {"procedure", PhraseKind::Condition},
    {"meal", PhraseKind::Meal},
    // A dish is what a meal is made of, eaten at it as the meal is: "after the curry".
    {"dish", PhraseKind::Meal},
    {"period", PhraseKind::Time},
    {"time", PhraseKind::Time},
    {"day", PhraseKind::Time},
    {"hours", PhraseKind::Time},
    {"season", PhraseKind::Time},
    {"location", PhraseKind::Place},
    {"region", PhraseKind::Place},
    {"building", PhraseKind::Place},
    {"room", PhraseKind::Place},
    {"establishment", PhraseKind::Place},
    {"facility", PhraseKind::Place},
    {"journey", PhraseKind::Journey},
    {"travel", PhraseKind::Journey},
    {"vehicle", PhraseKind::Journey},
    {"conveyance", PhraseKind::Journey},
    {"ceremony", PhraseKind::Occasion},
    {"party", PhraseKind::Occasion},
    {"celebration", PhraseKind::Occasion},
    {"sport", PhraseKind::Activity},
    {"exercise", PhraseKind::Activity},
    {"locomotion", PhraseKind::Activity},
});
constexpr auto kKindTermNames = [] {
  std::array<std::string_view, kKindTerms.size()> names{};
  for (std::size_t i = 0; i < kKindTerms.size(); ++i) names[i] = kKindTerms[i].term;
  return names;
}();

// Facts of the entity read for the part it plays.
constexpr std::size_t kFactsRead = 64;
// The relation that joins a word to its forms in other parts of speech.
constexpr std::string_view kRelatedInForm = "RELATED_IN_FORM";

// The part the entity plays in the module's facts: what acts by a benefit or a caution relation
// is taken; what a benefit acts on is a condition; what a caution warns of is taken beside it.
std::optional<PhraseKind> kind_by_facts(const ModuleFile& module, std::uint32_t entity_id) {
  bool condition = false;
  bool cautioned = false;
  for (const EntityFact& fact : read_entity_facts(module, entity_id, kFactsRead, kFactsRead)) {
    const std::string_view relation = relation_name_at(module, fact.relation_index);
    const bool benefit = is_benefit_relation(relation);
    const bool caution = is_caution_relation(relation);
    if (fact.outgoing && (benefit || caution)) return PhraseKind::Taken;
    condition = condition || (!fact.outgoing && benefit);
    cautioned = cautioned || (!fact.outgoing && caution);
  }
  if (cautioned) return PhraseKind::Medicine;
  if (condition) return PhraseKind::Condition;
  return std::nullopt;
}

// The kind by broader terms, else by the part the entity plays in facts.
std::optional<PhraseKind> read_kind_of_entity(const ModuleFile& module, std::uint32_t entity_id) {
  if (const auto term = find_nearest_broader_term(module, entity_id, kKindTermNames)) return kKindTerms[*term].kind;
  return kind_by_facts(module, entity_id);
}

// The kinds read, kept by each thread for the modules still open: the same words come back
// question after question, and each kind costs a walk up the broader terms. Emptied when a module
// closes or when it holds kKindsKept.
constexpr std::size_t kKindsKept = 1 << 16;
struct EntityKey {
  std::uint64_t serial = 0;
  std::uint32_t entity_id = 0;
  friend bool operator==(const EntityKey&, const EntityKey&) = default;
};
struct EntityKeyHash {
  std::size_t operator()(const EntityKey& key) const {
    return std::hash<std::uint64_t>{}((key.serial << 32) ^ key.serial >> 32 ^ key.entity_id);
  }
};
struct KeptKinds {
  ModuleClosings closings;
  std::unordered_map<EntityKey, std::optional<PhraseKind>, EntityKeyHash> kinds;
};

std::optional<PhraseKind> kind_of_entity(const ModuleFile& module, std::uint32_t entity_id) {
  thread_local KeptKinds kept;
  if (kept.closings.changed() || kept.kinds.size() >= kKindsKept) kept.kinds.clear();
  const EntityKey key{module.serial, entity_id};
  if (const auto found = kept.kinds.find(key); found != kept.kinds.end()) return found->second;
  const std::optional<PhraseKind> kind = read_kind_of_entity(module, entity_id);
  kept.kinds.emplace(key, kind);
  return kind;
}

// A word with no kind of its own names the state a form of it names: "pregnant" that of
// "pregnancy", a condition. No other kind is lent so: "fruit" is no person for "fruiterer".
std::optional<PhraseKind> kind_of_related_form(const ModuleFile& module, std::uint32_t entity_id) {
  for (const EntityFact& fact : read_entity_facts(module, entity_id, kFactsRead, 0)) {
    if (relation_name_at(module, fact.relation_index) != kRelatedInForm) continue;
    if (kind_of_entity(module, fact.other_id) == PhraseKind::Condition) return PhraseKind::Condition;
  }
  return std::nullopt;
}

// Senses of a word that a module files under the word and a qualifier ("cinnamon (spice)").
constexpr std::size_t kOtherSensesRead = 8;

// A thing eaten by another sense ("cinnamon" the bark, and the spice; "drink" a serving, and a
// beverage), where no other sense is a medicine or a condition.
std::optional<PhraseKind> kind_of_other_senses(const KnowledgeBase& base, const std::string& phrase) {
  bool taken = false;
  // Senses filed under the word and a qualifier, and under another word it names ("drink", the
  // beverage).
  std::vector<EntityRef> senses = find_other_senses(base, phrase, kOtherSensesRead);
  const std::vector<EntityRef> by_other_words = find_senses_by_other_words(base, tokenize(phrase));
  senses.insert(senses.end(), by_other_words.begin(), by_other_words.end());
  for (const EntityRef& sense : senses) {
    const std::optional<PhraseKind> kind = kind_of_entity(*base.module_at(sense.module_index), sense.entity_id);
    if (kind == PhraseKind::Medicine || kind == PhraseKind::Condition) return std::nullopt;
    taken = taken || kind == PhraseKind::Taken;
  }
  if (taken) return PhraseKind::Taken;
  return std::nullopt;
}

// A module that knows the phrase as another name of one of its entities ("oranges" for "citrus
// fruit") may say nothing of its kind where another module files that entity's name under one:
// the kind of the entity's own name in the other modules.
std::optional<PhraseKind> kind_by_name_elsewhere(const KnowledgeBase& base, const std::string& phrase,
                                                 std::span<const EntityRef> refs) {
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    const std::string name = read_entity_name(*module, ref.entity_id);
    if (name.empty() || name == phrase) continue;
    for (const EntityRef& other : find_phrase_entities(base, name, true)) {
      const ModuleFile* other_module = base.module_at(other.module_index);
      if (other.module_index == ref.module_index || other_module == nullptr) continue;
      if (const auto kind = kind_of_entity(*other_module, other.entity_id)) return kind;
    }
  }
  return std::nullopt;
}

// Whether one of the entities, or a sense that `senses` reads beside it, is a medicine.
bool medicine_among_senses(const KnowledgeBase& base, std::span<const EntityRef> refs, MedicineSenses senses) {
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    if (kind_of_entity(*module, ref.entity_id) == PhraseKind::Medicine) return true;
    // "pill" is a thing shaped like a tablet, and a dose of medicine: the senses filed under the
    // entity's own name; and "tablet" a slab of stone, and a pill: those filed under another word
    // that it is another word for.
    const std::string name = read_entity_name(*module, ref.entity_id);
    std::vector<EntityRef> others = find_other_senses(base, name, kOtherSensesRead);
    if (senses == MedicineSenses::AlsoOtherWords) {
      const std::vector<EntityRef> by_other_words = find_senses_by_other_words(base, tokenize(without_qualifier(name)));
      others.insert(others.end(), by_other_words.begin(), by_other_words.end());
    }
    for (const EntityRef& sense : others) {
      const ModuleFile* sense_module = base.module_at(sense.module_index);
      if (sense_module != nullptr && kind_of_entity(*sense_module, sense.entity_id) == PhraseKind::Medicine) return true;
    }
  }
  return false;
}

// Made things and parts of the body: what something is done with or to, never taken.
constexpr auto kThingTerms = std::to_array<std::string_view>({"artifact", "body part"});

}  // namespace

PhraseKind find_phrase_kind(const KnowledgeBase& base, std::span<const std::string> words) {
  if (words.empty()) return PhraseKind::Unknown;
  const std::string phrase = join_tokens(words);
  const std::vector<EntityRef> refs = find_phrase_entities(base, phrase, true);
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    if (const auto kind = kind_of_entity(*module, ref.entity_id)) return *kind;
    if (const auto kind = kind_of_related_form(*module, ref.entity_id)) return *kind;
  }
  if (const auto kind = kind_by_name_elsewhere(base, phrase, refs)) return *kind;
  // Words that name nothing of a kind together may each say it: "chia seeds", "hemp hearts" and
  // "coconut oil" are eaten, by "chia", "hemp" and "coconut". Only a thing eaten is so read, and
  // only where no word names a medicine or a condition: "heart pills" and "blood thinners" stay
  // what they may be.
  if (words.size() < 2) return PhraseKind::Unknown;
  bool taken = false;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const PhraseKind kind = find_phrase_kind(base, words.subspan(w, 1));
    if (kind == PhraseKind::Medicine || kind == PhraseKind::Condition) return PhraseKind::Unknown;
    taken = taken || kind == PhraseKind::Taken;
  }
  return taken ? PhraseKind::Taken : PhraseKind::Unknown;
}

bool has_medicine_sense(const KnowledgeBase& base, std::span<const std::string> words, MedicineSenses senses) {
  if (words.empty()) return false;
  return medicine_among_senses(base, find_phrase_entities(base, join_tokens(words), true), senses);
}

bool names_thing_used(const KnowledgeBase& base, std::span<const std::string> words) {
  if (words.empty()) return false;
  const std::vector<EntityRef> refs = find_phrase_entities(base, join_tokens(words), true);
  bool thing = false;
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    if (kind_of_entity(*module, ref.entity_id).has_value()) return false;
    thing = thing || find_nearest_broader_term(*module, ref.entity_id, kThingTerms).has_value();
  }
  return thing && !medicine_among_senses(base, refs, MedicineSenses::AlsoOtherWords);
}

bool may_be_eaten(const KnowledgeBase& base, std::span<const std::string> words) {
  if (words.empty()) return false;
  const std::string phrase = join_tokens(words);
  if (kind_of_other_senses(base, phrase) == PhraseKind::Taken) return true;
  // A plural as its singular: "figs" of "fig" the fruit.
  const std::vector<std::string> singulars = add_word_forms(phrase);
  return std::any_of(singulars.begin(), singulars.end(), [&base](const std::string& singular) {
    return kind_of_other_senses(base, singular) == PhraseKind::Taken;
  });
}

bool is_circumstance_kind(PhraseKind kind) {
  switch (kind) {
    case PhraseKind::Person:
    case PhraseKind::Time:
    case PhraseKind::Meal:
    case PhraseKind::Place:
    case PhraseKind::Journey:
    case PhraseKind::Occasion:
    case PhraseKind::Activity:
      return true;
    case PhraseKind::Unknown:
    case PhraseKind::Condition:
    case PhraseKind::Medicine:
    case PhraseKind::Taken:
    case PhraseKind::Thing:
      return false;
  }
  return false;
}

PhraseKind find_entity_kind(const ModuleFile& module, std::uint32_t entity_id) {
  return kind_of_entity(module, entity_id).value_or(PhraseKind::Unknown);
}

bool names_unit_of_time(const KnowledgeBase& base, std::span<const std::string> words) {
  constexpr std::array<std::string_view, 1> kTimeUnit = {"time unit"};
  if (words.empty()) return false;
  for (const EntityRef& ref : find_phrase_entities(base, join_tokens(words), true)) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module != nullptr && find_nearest_broader_term(*module, ref.entity_id, kTimeUnit)) return true;
  }
  return false;
}

bool names_medicines_in_general(const KnowledgeBase& base, std::span<const std::string> words) {
  constexpr std::array<std::string_view, 1> kDrug = {"drug"};
  if (words.empty()) return false;
  for (const EntityRef& ref : find_phrase_entities(base, join_tokens(words), true)) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module != nullptr && find_nearest_broader_term(*module, ref.entity_id, kDrug, 1)) return true;
  }
  return false;
}

}  // namespace tolvaran
