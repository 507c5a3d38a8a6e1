#pragma once
// Reduces fact statements to word sets and decides whether two statements say the same thing.
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// Appended once to a statement's content words when it is negated. "~" is not a word
// character, so it never equals a stem.
inline constexpr std::string_view kNegationMarker = "~not";

// A set of words as a sorted vector without repeats: built and compared without hashing, as
// grouping does for every fact of an answer.
using SortedWords = std::vector<std::string>;

// Stems of the text's content words in order (repeats kept), then kNegationMarker once when a
// negation cue occurs. Drops words of one or two bytes, stopwords and hedge words.
std::vector<std::string> collect_content_words(std::string_view text);

// Each distinct text of `words` once, sorted.
SortedWords build_word_set(std::vector<std::string> words);

// Lower-cased words (not stemmed) of 3 bytes or more, not stopwords, that begin with an
// upper-case letter or an ASCII digit in the text as given: the names and numbers it mentions.
SortedWords build_name_set(std::string_view text);

// True when statements A and B agree on negation, share at least 0.55 of their content words
// (Jaccard), and, when both mention names, share at least 0.6 of the smaller name set.
bool is_same_statement(const SortedWords& words_a, const SortedWords& words_b, const SortedWords& names_a,
                       const SortedWords& names_b);

// What grouping compares of a fact: its statement (trimmed), the statement's word and name
// sets, and the names of the two entities it joins, lower-cased and trimmed.
struct ClaimWords {
  std::string statement;
  SortedWords words;
  SortedWords names;
  std::string subject;
  std::string object;
};

ClaimWords describe_claim(std::string_view statement, std::string_view subject, std::string_view object);

// True when A and B say the same thing: their statements are the same (is_same_statement), and
// they join the same two entities, in either order, or have one text (as the members of a
// statement group do). Sentences written from one template ("A killer whale is a kind of
// dolphin", "A dolphin is a kind of toothed whale") share most of their words while they state
// different facts.
bool is_same_claim(const ClaimWords& a, const ClaimWords& b);

}  // namespace tolvaran
