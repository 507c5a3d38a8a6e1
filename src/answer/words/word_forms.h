#pragma once
// Candidate base forms of question words: singulars of plurals, and the plain verb of an
// inflected one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// Forms of the phrase with its last word singularised, in the order to try them: "-ies" to "-y"
// first; a word ending in "-es" loses "-es" and then "-s" after "x", "z", "ch", "sh" or "o"
// ("boxes", "tomatoes"), "-s" and then "-es" after "s" ("doses", "buses"), and only "-s" after
// anything else ("spices" is no plural of "spic"); any other word ending in "s" loses it. None
// when the last word is shorter than 4 bytes, holds a non-ASCII byte or ends in "ss", "us" or
// "is". "berries" gives berry, berrie; "green apples" gives green apple.
std::vector<std::string> add_word_forms(std::string_view phrase);

// The singular of a noun whose plural is not made by an ending ("women" gives woman, "people"
// person), which add_word_forms cannot reach; none for any other word.
std::optional<std::string_view> irregular_singular(std::string_view word);

// The plain forms a single word may have as an inflected verb, in the order to try them:
// "cramping" gives cramp, crampe; "spasming" spasm, spasme; "worries" worry, worri. A caller
// looks them up, for such forms are often words of their own too ("running", "dressing").
std::vector<std::string> add_plain_verb_forms(std::string_view word);

// Forms of a phrase of two or more words whose first word may be an inflected verb, with that
// word made plain, in the order to try them: "throwing up" gives throw up, throwe up;
// "running out" runn out, run out, runne out; "messed up" mess up, messe up; "keeps on" keep
// on. Verbs of more than one word are held by their plain form ("throw up"), and only their
// first word inflects. None for a single word, whose inflected forms are often words of their
// own ("running", "dressing"), and for a first word shorter than 4 bytes or not ASCII.
std::vector<std::string> add_verb_forms(std::string_view phrase);

// Forms of a phrase of two or more words with one word before the last made possessive, as
// names hold it: questions leave out the apostrophe ("st johns wort", "brewers yeast"), and a
// possessive's "'s" is dropped when they are read ("st john wort"). Both give st john's wort.
// None for a single word, nor for a word that is not ASCII or already holds an apostrophe.
std::vector<std::string> add_possessive_forms(std::string_view phrase);

// Forms of a phrase whose first word is a plain verb with that word made a gerund, in the order
// to try them: "sleep" gives sleeping; "breathe" breatheing, breathing; "stop" stoping,
// stopping; "fall asleep" falling asleep. None for a first word shorter than 2 bytes or not ASCII.
std::vector<std::string> add_gerund_forms(std::string_view phrase);

}  // namespace tolvaran
