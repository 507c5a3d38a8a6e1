/*
 * Tokens become entities by a greedy search: longer windows are looked up first, and the tokens of
 * a hit are closed to later windows. Lookup itself is left to find_phrase_entities, which is told
 * whether an article precedes the window. match_question_entities chains the steps, from
 * tokenizing through matching to one flat list without repeats.
 */
#include "src/answer/entities/entity_matching.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/split_compounds.h"
#include "src/answer/words/aspect_words.h"
#include "src/answer/words/question_tokens.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr std::size_t kLongestEntityPhrase = 4;

void append_new(std::vector<EntityRef>& refs, EntityRef ref) {
  if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
}

}  // namespace

// Matches come out longest first, not in question order: a two-token hit at start 4 precedes a
// one-token hit at start 1.
std::vector<EntityMatch> match_entities(const KnowledgeBase& base, std::span<const std::string> tokens) {
  const std::size_t n = tokens.size();
  std::vector<bool> used(n, false);
  std::vector<EntityMatch> matches;
  // The unsigned length stops at 0, before it could wrap.
  for (std::size_t length = kLongestEntityPhrase; length >= 1; --length) {
    if (n < length) continue;
    for (std::size_t start = 0; start + length <= n; ++start) {
      if (std::any_of(used.begin() + start, used.begin() + start + length, [](bool u) { return u; })) continue;
      // Stopwords are barred only alone; a longer window may contain them.
      if (length == 1 && is_stopword(tokens[start])) continue;
      std::vector<EntityRef> refs =
          find_phrase_entities(base, join_tokens(tokens.subspan(start, length)), follows_article(tokens, start));
      if (refs.empty()) continue;
      std::fill(used.begin() + start, used.begin() + start + length, true);
      matches.push_back(EntityMatch{std::move(refs), start, length});
    }
  }
  return matches;
}

bool follows_article(std::span<const std::string> tokens, std::size_t start) {
  static constexpr std::array<std::string_view, 3> kArticles = {"a", "an", "the"};
  // Testing start first keeps start - 1 from wrapping; start may equal the size, since only the
  // token before it is read.
  return start > 0 && start <= tokens.size() &&
         std::find(kArticles.begin(), kArticles.end(), tokens[start - 1]) != kArticles.end();
}

bool is_aspect_match(const KnowledgeBase& base, const EntityMatch& match) {
  if (match.refs.empty()) return false;
  const EntityRef& first = match.refs.front();
  std::string name;
  // With no module at the index, the name stays empty and is judged as such.
  if (first.module_index < base.modules.size() && base.modules[first.module_index]) {
    name = read_entity_name(*base.modules[first.module_index], first.entity_id);
  }
  return is_aspect_word(name);
}

std::vector<EntityRef> match_question_entities(const KnowledgeBase& base, std::string_view question) {
  return distinct_entities(match_entities(base, read_question_tokens(base, question)));
}

std::vector<EntityRef> distinct_entities(std::span<const EntityMatch> matches) {
  std::vector<EntityRef> refs;
  for (const EntityMatch& match : matches) {
    // Equal refs merge across matches, so two phrases for one entity yield it once, at its
    // earliest place.
    for (const EntityRef& ref : match.refs) append_new(refs, ref);
  }
  return refs;
}

}  // namespace tolvaran
