#include "src/answer/question/relation_phrase.h"

#include <algorithm>

#include "src/answer/words/question_tokens.h"

namespace tolvaran {
namespace {

// Single words of one or two letters never name a relation.
constexpr std::size_t kShortestRelationText = 3;

}  // namespace

std::optional<RelationPhrase> find_relation_phrase(const KnowledgeBase& base, std::span<const std::string> tokens) {
  if (base.relation_words.empty()) return std::nullopt;
  const std::size_t n = tokens.size();
  const auto longest = static_cast<std::size_t>(std::min<std::uint64_t>(n, base.max_relation_words));
  for (std::size_t length = longest; length >= 1; --length) {
    for (std::size_t start = 0; start + length <= n; ++start) {
      const std::string text = join_tokens(tokens.subspan(start, length));
      if (text.size() < kShortestRelationText) continue;
      const auto found = base.relation_words.find(text);
      if (found != base.relation_words.end()) return RelationPhrase{found->second, start, length};
    }
  }
  return std::nullopt;
}

}  // namespace tolvaran
