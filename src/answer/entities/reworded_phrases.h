#pragma once
// Other wordings of a question phrase that may name what it means when a module holds none of
// its own words as a name.
#include <span>
#include <string>
#include <vector>

namespace tolvaran {

// A wording to look up, and a word it leaves out of the phrase: when one is left out, it must
// name a kind of what the wording names.
struct Rewording {
  std::string text;
  std::string left_out;
  // Of "<owned> of <owner>", its two sides: a module may hold no name for the wording and still
  // file a part of the owner under a kind that ends in the owned words ("capital of germany":
  // Germany has Berlin, a national capital, as a part).
  std::string owned;
  std::string owner;
};

// An owner before what it owns stands for "<owned> of <owner>", with or without its possessive
// ("japan capital", "japans capital": capital of japan); an owned phrase of two words may say
// in its second what kind of thing its first is ("japans capital city": capital of japan, left
// out "city"), and so may the word after the first of "<a> <b> of <c>" ("capital city of
// japan"). A phrase "<owned> of <owner>" is a wording of its own, tried for its sides. In the
// order to try them; none for a phrase of one word or with a function word other than "of".
std::vector<Rewording> reword_phrase(std::span<const std::string> words);

// Whether the phrase names a thing by what owns it: "<owned> of <owner>", one "of" with words on
// both sides and no other function word ("capital of spain"; not "get rid of").
bool is_owned_phrase(std::span<const std::string> words);

}  // namespace tolvaran
