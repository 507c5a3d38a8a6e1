#pragma once
// What the article rules read from a noun's words and from its sense's definition, the gloss
// before its examples: its first words, its head, and the forms that tell a name, a number or
// things taken together.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

// A word that carries its article: "the halt", "the Alps".
inline constexpr std::string_view kOwnArticle = "the ";
// An ending in "-ing" is an activity's only on a verb's form: "mainspring" and "earring" count.
inline constexpr std::string_view kGerundEnding = "ing";
inline constexpr std::size_t kShortestVerbStem = 3;

// The definition's first four words, lower-cased, after a leading topic in parentheses
// ("(embryology) the repeated division").
std::vector<std::string> definition_words(const Synset& synset);
// The head of a definition's first noun phrase, lower-cased: its last word before a word that
// ends the phrase, punctuation or a participle ("electromagnetic radiation that can produce",
// "dried coriander seeds used whole"); empty when the definition opens with an article.
std::string definition_head(const Synset& synset);
// Whether a definition opens with "a", "an" or "one".
bool starts_counted(const std::vector<std::string>& words);
// Whether a definition names an activity, a field or a condition rather than a thing: "the
// process of administering medication", "the branch of medicine that ...".
bool names_uncounted(const std::vector<std::string>& words);
// "people who are brave", "the people of the Netherlands".
bool names_people(const std::vector<std::string>& words);
// Whether a definition's first clause ends by naming things taken together: "weapons considered
// collectively"; not "petals of a flower that collectively form", nor a later clause.
bool defined_collectively(const Synset& sense);
// Whether a person is defined by kin or as a personification, not as one of a kind: "son of
// Odin", "ancient personification of the sea" (Pontus).
bool defined_by_kin(const Synset& sense, const std::vector<std::string>& definition);
// Whether a definition opens "one of the" and a number: "one of the 7 Pleiades".
bool one_of_a_numbered_group(const std::vector<std::string>& definition);
// Whether a definition speaks of the earth: "of the Earth", "the earth's surface".
bool of_the_earth(std::string_view definition);
// Whether a gloss speaks of several things that `plural` names, within a few words after "of": "a
// group of five large, interconnected lakes" (the Great Lakes).
bool gathers(std::string_view gloss, std::string_view plural);
// Whether an example of the sense opens with the noun itself before a verb, as only a mass noun
// or a name can: "soul was politically significant during the Civil Rights movement".
bool example_opens_bare(std::string_view examples, std::string_view noun);

// Whether a lower-cased noun ends as nouns of activities and qualities do ("-ness", "-graphy").
bool has_uncounted_ending(std::string_view lower);
// "12", "seven".
bool is_number(std::string_view word);
// Whether a measure's name is a share, a number of parts: "one-fifth", "fifty percent".
bool names_a_share(std::string_view word);
bool is_capitalised(std::string_view word);
std::string_view first_word(std::string_view noun);
// A capitalised possessive before a noun: "Hodgkin's disease", "Kepler's second law".
bool is_eponym(std::string_view noun);

// Files of things counted one by one, whatever their name.
bool counted_one_by_one(std::uint32_t lex_file);
// Files whose nouns plural in form name several things ("Assets are"): all but those of games
// ("Darts is"), diseases, substances and measures.
bool plural_form_names_several(std::uint32_t lex_file);
bool has_pointer(const Synset& synset, std::string_view symbol);

}  // namespace tolvaran::wordnet
