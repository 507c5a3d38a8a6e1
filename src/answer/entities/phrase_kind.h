#pragma once
// What kind of thing a phrase names, as the modules say: by its broader terms in a dictionary
// ("warfarin" reaches "drug", "cramp" reaches "symptom", "senior" reaches "person") and by the
// part its entity plays in a module's facts (what a benefit relation acts on is a condition,
// what acts on it is something taken, what a caution warns of beside something taken is too).
#include <cstdint>
#include <span>
#include <string>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

enum class PhraseKind : std::uint8_t {
  Unknown,    // no module says
  Person,     // a person: "kid", "mum", "senior"
  Condition,  // an illness, a symptom or a state of the body: "cold", "cramp", "pregnancy"
  Medicine,   // a drug or medicine: "warfarin", "pill", "medication"
  Taken,      // a food, plant or other thing taken: "ginger", "tea", "zinc"
  // What only surrounds a question: when, at which meal, where, on which journey, at which
  // occasion or in which activity something happens.
  Time,       // "night", "winter", "a night shift"
  Meal,       // "dinner", "every meal"
  Place,      // "spain", "the office"
  Journey,    // "a car trip", "the ferry"
  Occasion,   // "my wedding", "a party"
  Activity,   // "running", "exercise"
  // A made thing or a part of the body, which something taken is done with ("a dehydrator", "the
  // skin"): read only where a medicine may stand (names_thing_used).
  Thing,
};

// Whether a phrase whose own sense has no kind names, by another of its senses, a thing eaten
// ("cinnamon (spice)", "salmon (food fish)"), and by none a medicine or a condition. A plural is
// read as its singular too ("figs" of "fig" the fruit).
bool may_be_eaten(const KnowledgeBase& base, std::span<const std::string> words);

// Whether things of the kind only surround what a question asks about (a time, a meal, a place,
// a journey, an occasion, an activity, a person): they are its circumstances, not its topic.
bool is_circumstance_kind(PhraseKind kind);

// Which senses of a word has_medicine_sense reads: the one it names and those a module files
// under it with a qualifier ("pill (dose)"), and with AlsoOtherWords those it is another word
// for ("tablet": the pill), which are found by searching the modules' indexes and reach rarer
// senses ("stick": a joint).
enum class MedicineSenses : std::uint8_t { OwnName, AlsoOtherWords };

// Whether some sense of the phrase that `senses` reads is a medicine.
bool has_medicine_sense(const KnowledgeBase& base, std::span<const std::string> words, MedicineSenses senses);

// Whether the phrase names a made thing or a part of the body and no sense of it is a medicine
// ("a dehydrator", "paper towel", "the skin", not "tablet"): something a thing taken is done
// with, never taken beside it. False for a phrase no module knows, or one of another kind.
bool names_thing_used(const KnowledgeBase& base, std::span<const std::string> words);

// The kind of the first entity that some module gives the phrase (its noun reading first), in
// module order: the first module that knows a kind for it decides. Reads a bounded number of
// facts; never fails.
PhraseKind find_phrase_kind(const KnowledgeBase& base, std::span<const std::string> words);

// The kind of one entity: by its broader terms, else by the part it plays in its module's facts.
// Unknown for a sense that is no thing of these kinds ("ginger" the colour, "cold" the
// temperature).
PhraseKind find_entity_kind(const ModuleFile& module, std::uint32_t entity_id);

// Whether the phrase names a unit of time ("month", "week"): a dictionary files it under "time
// unit", a length of time rather than the time something happens at (PhraseKind::Time).
bool names_unit_of_time(const KnowledgeBase& base, std::span<const std::string> words);

// Whether the phrase names medicines in general ("any medicine", "medications", "drugs"): a
// dictionary files it as "drug" itself or right below it, where particular medicines stand
// further down ("warfarin", "aspirin").
bool names_medicines_in_general(const KnowledgeBase& base, std::span<const std::string> words);

}  // namespace tolvaran
