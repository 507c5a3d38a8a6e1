#include "src/answer/entities/predicate_names.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "src/answer/entities/held_targets.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// The verbs that join a noun to what is said of it: "my nose is blocked", "toes feel numb".
constexpr auto kPredicateLinks = std::to_array<std::string_view>({"is", "are", "was", "were", "feels", "feel"});

}  // namespace

std::vector<std::string> read_predicate_names(const KnowledgeBase& base, std::vector<std::string> tokens) {
  if (tokens.size() < 3) return tokens;
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  std::vector<std::string> read;
  read.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool told = i + 2 < tokens.size() && !is_stopword(tokens[i]) &&
                      in_word_list(tokens[i + 1], kPredicateLinks) && !is_stopword(tokens[i + 2]);
    if (told && targets->is_held_name(tokens[i + 2] + " " + tokens[i])) {
      read.push_back(std::move(tokens[i + 2]));
      read.push_back(std::move(tokens[i]));
      i += 2;
      continue;
    }
    read.push_back(std::move(tokens[i]));
  }
  return read;
}

}  // namespace tolvaran
