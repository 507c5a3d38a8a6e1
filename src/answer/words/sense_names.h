#pragma once
// The names a module gives the senses of a word: "seal" and "seal (pinniped)" both name senses
// of "seal".
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

// The name without a qualifier in parentheses at its end: "oak" of "oak (tree)", the name a
// module gives one of several senses of a word.
std::string_view without_qualifier(std::string_view name);

// Whether the entity name is one of the senses of `word` (lower-cased, not empty): the name
// without its qualifier, lower-cased, is the word. "Seal" and "seal (pinniped)" are senses of
// "seal"; "seal oil" is not.
bool names_sense_of(std::string_view name, std::string_view word);

// Whether the words are a name in themselves, no function word among them ("tributary", "upset
// stomach"), rather than a description of what they name ("capital of france"). A module that
// files such a name under an entity of another name names that entity by it as surely as by its
// own name.
bool is_bare_name(std::span<const std::string> words);

}  // namespace tolvaran
