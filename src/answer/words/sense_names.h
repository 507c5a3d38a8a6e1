#pragma once
// The names a module gives the senses of a word: "seal" and "seal (pinniped)" both name senses
// of "seal".
#include <string_view>

namespace tolvaran {

// The name without a qualifier in parentheses at its end: "oak" of "oak (tree)", the name a
// module gives one of several senses of a word.
std::string_view without_qualifier(std::string_view name);

// Whether the entity name is one of the senses of `word` (lower-cased, not empty): the name
// without its qualifier, lower-cased, is the word. "Seal" and "seal (pinniped)" are senses of
// "seal"; "seal oil" is not.
bool names_sense_of(std::string_view name, std::string_view word);

}  // namespace tolvaran
