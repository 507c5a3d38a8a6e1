#pragma once
// Sorts relation names (upper-case words joined by underscores) into the families the answer
// code cares about. All tests compare bytes, case-sensitively, without trimming.
#include <string_view>


namespace tolvaran {

// What something does for something (including "no effect" evidence); prefix test.
bool is_benefit_relation(std::string_view name);
// What something causes or damages; prefix test.
bool is_harm_relation(std::string_view name);
// A warning about the subject: what it aggravates, damages, disrupts, counteracts or interacts
// with; prefix test.
bool is_caution_relation(std::string_view name);
// What something contains or is made of; exact test.
bool is_composition_relation(std::string_view name);
// Of those, the ones under which the subject holds the object ("spinach contains iron"), and
// the ones under which the object holds the subject ("iron is found in spinach"); exact tests.
bool is_holding_relation(std::string_view name);
bool is_held_relation(std::string_view name);
// What something is, belongs to or resembles; exact test.
bool is_taxonomy_relation(std::string_view name);
// The subject is a part of the object ("Berlin is part of Germany"), or has it as a part
// ("Germany has Berlin as a part"); exact tests.
bool is_part_of_relation(std::string_view name);
bool is_has_part_relation(std::string_view name);
// What kind of thing the subject is, its broader term ("a vitamin is a kind of nutriment");
// exact test.
bool is_broader_term_relation(std::string_view name);
// The two ends are one thing by two names ("Dog is another word for domestic dog"); exact test.
bool is_sameness_relation(std::string_view name);
// How one word is formed from another ("The adjective fugacious is related in form to the noun
// fugaciousness"); exact test.
bool is_word_form_relation(std::string_view name);
// One word's sense is close to another's ("Nauseating is similar to unwholesome"); exact test.
bool is_similarity_relation(std::string_view name);

// "Wake up is the opposite of fall asleep".
bool is_opposite_relation(std::string_view name);
// Evidence that something does not do what is claimed ("NO_EFFECT_ON", "FAILS_TO_TREAT",
// "LACKS_EVIDENCE_FOR"): the fact says otherwise; prefix test.
bool is_contrary_evidence_relation(std::string_view name);
// What brings something about ("CAUSES", "TRIGGERS"); prefix test.
bool is_cause_relation(std::string_view name);
// A quality of the subject ("HAS_PROPERTY"); exact test.
bool is_property_relation(std::string_view name);

}  // namespace tolvaran
