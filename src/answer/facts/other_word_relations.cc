/*
 * Looks up which relations the loaded modules use for "another word for" and "similar to", then
 * answers questions about them by comparing relation names. The same phrase that finds the
 * relation also splits a written statement into its two words.
 */
#include "src/answer/facts/other_word_relations.h"

#include <cctype>

namespace tolvaran {
namespace {

std::optional<std::string> relation_named_by(const KnowledgeBase& kb, std::string_view words) {
  const auto found = kb.relation_words.find(std::string(words));
  if (found == kb.relation_words.end()) return std::nullopt;
  return found->second;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

OtherWordRelations find_other_word_relations(const KnowledgeBase& kb) {
  return {relation_named_by(kb, kOtherWordRelationWords), relation_named_by(kb, kSimilarRelationWords)};
}

std::optional<std::string> left_out_relation(const OtherWordRelations& relations,
                                             const std::optional<std::string>& hint, bool defines) {
  // When no module has the relation and there is no hint, both sides are empty and compare equal,
  // so the result is still none.
  if (defines || hint == relations.other_word) return std::nullopt;
  return relations.other_word;
}

bool stands_in_for_hint(const OtherWordRelations& relations, std::string_view relation,
                        const std::optional<std::string>& hint) {
  return hint && relations.other_word && *hint == *relations.other_word && relations.similar &&
         relation == *relations.similar;
}

std::optional<TwoWords> split_other_word_statement(std::string_view statement) {
  std::string lower(statement);
  // Lowering byte by byte keeps the length, so a position found in the copy is valid in the
  // statement, whose own capitals are returned.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find(kOtherWordRelationWords);
  if (at == std::string::npos) return std::nullopt;
  std::string_view word = trim_spaces(statement.substr(0, at));
  // "Little is another word for small." matches at 10, leaving "Little is", then "Little"; the
  // rest becomes "small".
  if (word.ends_with(" is")) word = trim_spaces(word.substr(0, word.size() - 3));
  std::string_view other_word = trim_spaces(statement.substr(at + kOtherWordRelationWords.size()));
  if (other_word.ends_with('.')) other_word.remove_suffix(1);
  if (word.empty() || other_word.empty()) return std::nullopt;
  return TwoWords{std::string(word), std::string(trim_spaces(other_word))};
}

}  // namespace tolvaran
