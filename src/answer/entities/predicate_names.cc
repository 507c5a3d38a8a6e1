#include "src/answer/entities/predicate_names.h"

#include <algorithm>
#include <array>
#include <span>
#include <memory>
#include <string_view>
#include <utility>

#include "src/answer/entities/held_targets.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/words/word_classes.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// The verbs that join a noun to what is said of it: "my nose is blocked", "toes feel numb", "my
// ferritin came back low", "my iron has been low".
constexpr std::array<std::array<std::string_view, 2>, 10> kPredicateLinks{{
    {"is", ""}, {"are", ""}, {"was", ""}, {"were", ""}, {"feels", ""}, {"feel", ""},
    {"came", "back"}, {"come", "back"}, {"has", "been"}, {"have", "been"},
}};
using word_classes::kDegreeWords;
constexpr std::size_t kLongestNoun = 2;

// The number of tokens of the link at `at`, or 0.
std::size_t link_at(std::span<const std::string> tokens, std::size_t at) {
  for (const auto& link : kPredicateLinks) {
    const std::size_t length = link[1].empty() ? 1 : 2;
    if (at + length > tokens.size()) continue;
    if (tokens[at] == link[0] && (length == 1 || tokens[at + 1] == link[1])) return length;
  }
  return 0;
}

}  // namespace

std::vector<std::string> read_predicate_names(const KnowledgeBase& base, std::vector<std::string> tokens) {
  if (tokens.size() < 3) return tokens;
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  std::vector<std::string> read;
  read.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::size_t end = 0;  // past the word said of the noun, where the pair is a held name
    std::size_t noun_length = 0;
    for (std::size_t length = kLongestNoun; length >= 1 && end == 0; --length) {
      if (i + length >= tokens.size()) continue;
      const auto noun = std::span(tokens).subspan(i, length);
      if (std::any_of(noun.begin(), noun.end(), [](const std::string& word) { return is_stopword(word); })) continue;
      // The link may be left out, or lost with an apostrophe: "iron's low", "stomach upset".
      std::size_t at = i + length;
      at += link_at(tokens, at);
      while (at < tokens.size() && in_word_list(tokens[at], kDegreeWords)) ++at;
      if (at >= tokens.size() || is_stopword(tokens[at])) continue;
      if (targets->is_held_name(tokens[at] + " " + join_tokens(noun))) {
        end = at + 1;
        noun_length = length;
      }
    }
    if (end == 0) {
      read.push_back(std::move(tokens[i]));
      continue;
    }
    read.push_back(std::move(tokens[end - 1]));
    for (std::size_t w = i; w < i + noun_length; ++w) read.push_back(std::move(tokens[w]));
    i = end - 1;
  }
  return read;
}

}  // namespace tolvaran
