#include "src/answer/question/relation_phrase.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "src/answer/question/question_frame.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/words/word_classes.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Single words of one or two letters never name a relation.
constexpr std::size_t kShortestRelationText = 3;
constexpr char kPluralEnding = 's';
// "what helps a sour stomach" asks what "helps with" one: the verb of helping takes what it
// helps as its object, where the modules' words for the relation put "with" between them.
constexpr auto kHelpVerbs = std::to_array<std::string_view>({"help", "helps"});
constexpr std::string_view kWith = "with";

// "kind of" and "sort of" only soften what follows where no determiner or question word asks for
// a kind before them and no determiner starts a thing after them: "i kind of feel sick", "kind
// of queasy", not "a kind of tea" or "what kind of root".
constexpr auto kHedges = std::to_array<std::string_view>({"kind of", "sort of"});

bool is_hedge(std::span<const std::string> tokens, std::size_t start, std::size_t length, std::string_view text) {
  if (std::find(kHedges.begin(), kHedges.end(), text) == kHedges.end()) return false;
  if (start > 0) {
    const std::string& before = tokens[start - 1];
    if (!is_stopword(before) || is_determiner(before) || in_word_list(before, word_classes::kQuestionWords))
      return false;
  }
  return start + length == tokens.size() || !is_determiner(tokens[start + length]);
}

bool ends_with_words(std::string_view text, std::string_view words) {
  return text == words || (text.size() > words.size() && text.ends_with(words) && text[text.size() - words.size() - 1] == ' ');
}

bool names_holder_after(const KnowledgeBase& base, std::span<const std::string> words, std::string_view relation) {
  if (words.size() < 2 || words.back() != function_words::kOf) return false;
  const std::string& noun = words[words.size() - 2];
  if (noun.size() < 2 || noun.back() != kPluralEnding) return false;
  std::string singular = noun.substr(0, noun.size() - 1);
  singular += ' ';
  singular += function_words::kOf;
  for (const auto& [text, name] : base.relation_words) {
    if (name != relation && ends_with_words(text, singular)) return true;
  }
  return false;
}

}  // namespace

std::optional<RelationPhrase> find_relation_phrase(const KnowledgeBase& base, std::span<const std::string> tokens) {
  if (base.relation_words.empty()) return std::nullopt;
  const std::size_t n = tokens.size();
  const auto longest = static_cast<std::size_t>(std::min<std::uint64_t>(n, base.max_relation_words));
  for (std::size_t length = longest; length >= 1; --length) {
    for (std::size_t start = 0; start + length <= n; ++start) {
      const std::string text = join_tokens(tokens.subspan(start, length));
      if (text.size() < kShortestRelationText || is_hedge(tokens, start, length, text)) continue;
      const auto found = base.relation_words.find(text);
      if (found == base.relation_words.end()) continue;
      const bool holder_follows = names_holder_after(base, tokens.subspan(start, length), found->second);
      return RelationPhrase{found->second, start, length, holder_follows};
    }
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (std::find(kHelpVerbs.begin(), kHelpVerbs.end(), tokens[i]) == kHelpVerbs.end()) continue;
    // What is helped follows at once, or after its determiner: "helps sore joints", "helps a cold".
    const std::size_t object = i + 1 < n && is_determiner(tokens[i + 1]) ? i + 2 : i + 1;
    if (object >= n || is_stopword(tokens[object])) continue;
    const auto found = base.relation_words.find(tokens[i] + " " + std::string(kWith));
    if (found != base.relation_words.end()) return RelationPhrase{found->second, i, 1, false};
  }
  return std::nullopt;
}

}  // namespace tolvaran
