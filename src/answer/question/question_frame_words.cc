#include "src/answer/question/question_frame_words.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "src/answer/question/aspect_words.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr auto kAuxiliaries =
    std::to_array<std::string_view>({"do", "does", "did", "can", "could", "should", "would", "will"});
constexpr auto kPronouns = std::to_array<std::string_view>({"i", "you", "we", "one"});
constexpr std::string_view kHow = "how";
constexpr std::string_view kTo = "to";
constexpr std::string_view kWho = "who";
// "another word for x", "other words for x", "synonym of x", "synonyms for x".
constexpr auto kSynonymWords = std::to_array<std::string_view>({"synonym", "synonyms"});
constexpr auto kSynonymLinks = std::to_array<std::string_view>({"of", "for"});
constexpr auto kOtherWords = std::to_array<std::string_view>({"another", "other"});
constexpr auto kWordWords = std::to_array<std::string_view>({"word", "words"});
constexpr std::string_view kFor = "for";
// "how tall is x", "how far is x": the measure that the question asks of x.
constexpr auto kMeasureWords = std::to_array<std::string_view>(
    {"tall", "high", "big", "large", "small", "long", "short", "far", "old", "deep", "wide", "heavy", "fast", "hot",
     "cold", "often"});

bool word_at(std::span<const std::string> tokens, std::size_t i, WordList list) {
  return i < tokens.size() && in_word_list(tokens[i], list);
}

// "how to x", "how do i x", "how can you x".
bool follows_how_frame(std::span<const std::string> tokens, std::size_t i) {
  if (i >= 2 && tokens[i - 2] == kHow && tokens[i - 1] == kTo) return true;
  return i >= 3 && tokens[i - 3] == kHow && in_word_list(tokens[i - 2], kAuxiliaries) &&
         in_word_list(tokens[i - 1], kPronouns);
}

bool some_range(std::span<const TokenRange> ranges, std::size_t skip, auto test) {
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    if (r != skip && ranges[r].begin < ranges[r].end && test(ranges[r])) return true;
  }
  return false;
}

bool stands_between_subjects(std::span<const TokenRange> ranges, std::size_t self, std::size_t i) {
  return some_range(ranges, self, [i](const TokenRange& r) { return r.end == i; }) &&
         some_range(ranges, self, [i](const TokenRange& r) { return r.begin == i + 1; });
}

// A word that would weigh as a content word if left over.
bool is_content_word(std::span<const std::string> tokens, std::size_t i) {
  const std::string& token = tokens[i];
  return !is_stopword(token) && !in_word_list(token, kFillerWords) && !in_word_list(token, kAspectWords) &&
         !frames_question(tokens, i);
}

}  // namespace

bool frames_question(std::span<const std::string> tokens, std::size_t i) {
  if (i >= tokens.size()) return false;
  if (in_word_list(tokens[i], kDictionaryWords)) return true;
  if (asks_for_synonym(tokens, i)) return true;
  if (i > 0 && tokens[i - 1] == kHow && in_word_list(tokens[i], kMeasureWords)) return true;
  return i + 1 < tokens.size() && tokens[i + 1] == kBetween && in_word_list(tokens[i], kRelationshipWords);
}

bool asks_for_synonym(std::span<const std::string> tokens, std::size_t i) {
  if (word_at(tokens, i, kSynonymWords)) return word_at(tokens, i + 1, kSynonymLinks);
  const auto other_word_for = [tokens](std::size_t other) {
    return word_at(tokens, other, kOtherWords) && word_at(tokens, other + 1, kWordWords) && other + 2 < tokens.size() &&
           tokens[other + 2] == kFor;
  };
  return other_word_for(i) || (i > 0 && other_word_for(i - 1));
}

std::vector<bool> find_question_verbs(std::span<const std::string> tokens, std::span<const TokenRange> ranges,
                                      const std::optional<RelationPhrase>& relation) {
  std::vector<bool> verbs(ranges.size(), false);
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    const TokenRange range = ranges[r];
    if (range.end != range.begin + 1 || range.begin >= tokens.size()) continue;
    const std::size_t i = range.begin;
    verbs[r] = in_word_list(tokens[i], kActionVerbs) || follows_how_frame(tokens, i) ||
               (i == 1 && tokens[0] == kWho) || stands_between_subjects(ranges, r, i);
  }
  // Something else must be left to ask about: another subject, or a content word that no match
  // covers (it becomes a subject when no match gives one).
  std::vector<bool> elsewhere(tokens.size(), true);
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    if (!verbs[r]) continue;
    for (std::size_t i = ranges[r].begin; i < ranges[r].end && i < tokens.size(); ++i) elsewhere[i] = false;
  }
  bool subject_left = false;
  for (std::size_t r = 0; r < ranges.size(); ++r) subject_left |= !verbs[r] && ranges[r].begin < ranges[r].end;
  for (std::size_t i = 0; i < tokens.size() && !subject_left; ++i) {
    subject_left = elsewhere[i] && !(relation && relation->covers(i)) && is_content_word(tokens, i);
  }
  if (!subject_left) std::fill(verbs.begin(), verbs.end(), false);
  return verbs;
}

}  // namespace tolvaran
