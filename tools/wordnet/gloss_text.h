#pragma once
// Reading a WordNet gloss: its definition part, and the words of it that can tell one sense of
// a word from another in an entity name ("point (mark)" for "mark (Hebrew words) with diacritics").
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran::wordnet {

// The text before the gloss's first quoted example, without the trailing separators.
std::string gloss_definition(std::string_view gloss);

// The gloss's quoted examples, from the first quote on; empty when it has none.
std::string_view gloss_examples(std::string_view gloss);

// The words of `definition` in order, each once, as written, leaving out function words
// ("the", "of", "someone") and the words of `word` itself. A word is a run of letters, digits,
// inner hyphens and apostrophes that holds a letter.
std::vector<std::string> distinguishing_words(std::string_view definition, std::string_view word);

// Whether `definition` holds every word of `word`, case ignored, so that it defines the word by
// itself: "the capital of Australia; located in southeastern Australia" restates "capital of
// Australia". Words are those of distinguishing_words; a word without letters restates nothing.
bool restates(std::string_view definition, std::string_view word);

}  // namespace tolvaran::wordnet
