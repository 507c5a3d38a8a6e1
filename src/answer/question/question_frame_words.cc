#include "src/answer/question/question_frame_words.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "src/answer/words/aspect_words.h"
#include "src/answer/words/function_words.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/risk_wording.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"
#include "src/answer/words/word_classes.h"

namespace tolvaran {
namespace {

using word_classes::kAskingAuxiliaries;
constexpr auto kPronouns = std::to_array<std::string_view>({"i", "you", "we", "one"});
constexpr std::string_view kHow = "how";
using function_words::kWhat;
using function_words::kThe;
constexpr auto kHappenWords = std::to_array<std::string_view>({"happen", "happens", "happened"});
using function_words::kTo;
constexpr std::string_view kWho = "who";
// "another word for x", "other words for x", "synonym of x", "synonyms for x".
constexpr auto kSynonymWords = std::to_array<std::string_view>({"synonym", "synonyms"});
constexpr auto kSynonymLinks = std::to_array<std::string_view>({"of", "for"});
constexpr auto kOtherWords = std::to_array<std::string_view>({"another", "other", "different"});
constexpr auto kWordWords = std::to_array<std::string_view>({"word", "words"});
constexpr auto kWordThatLinks = std::to_array<std::string_view>({"that", "which"});
constexpr auto kMeanWords = std::to_array<std::string_view>({"mean", "means"});
// "another way to say x", "other ways of saying x".
constexpr auto kWayWords = std::to_array<std::string_view>({"way", "ways"});
constexpr auto kWayLinks = std::to_array<std::string_view>({"to", "of"});
constexpr auto kSayWords = std::to_array<std::string_view>({"say", "saying", "express", "expressing"});
constexpr auto kDegreeWords = std::to_array<std::string_view>({"very", "extremely", "really", "super", "quite"});
using function_words::kFor;
// "how tall is x", "how far is x": the measure that the question asks of x.
constexpr auto kMeasureWords = std::to_array<std::string_view>(
    {"tall", "high", "big", "large", "small", "long", "short", "far", "old", "deep", "wide", "heavy", "fast", "hot",
     "cold", "often"});

// "I feel tired", "do you look pale", "why am I", "i lie awake": a verb that links the asker to a
// state says nothing of what the question is about.
constexpr auto kLinkingVerbs = std::to_array<std::string_view>(
    {"am", "feel", "feels", "feeling", "look", "looks", "looking", "seem", "seems", "seeming", "get", "gets",
     "getting", "become", "becoming", "keep", "keeps", "stay", "stays", "lie", "lies", "lying", "being"});
constexpr std::string_view kAm = "am";
// How often something happens: "always", "all the time", "again".
constexpr auto kFrequencyWords = std::to_array<std::string_view>(
    {"always", "constantly", "usually", "sometimes", "frequently", "regularly", "lately", "recently", "forever",
     "again"});
constexpr auto kAllTheTime = std::to_array<std::string_view>({"all", "the", "time"});
// When something happens: "at night", "every day", "all night".
constexpr auto kTimeWords = std::to_array<std::string_view>(
    {"day", "days", "night", "nights", "morning", "mornings", "evening", "evenings", "week", "bedtime"});
constexpr auto kTimeLeads = std::to_array<std::string_view>({"at", "every", "all", "each"});
// "is it ok to take x": whether something is all right to do (kAllRightWords).
constexpr auto kAllRightLeads = std::to_array<std::string_view>({"it", "is", "be"});
constexpr auto kAllRightFollowers = std::to_array<std::string_view>(
    {"for", "to", "during", "while", "in", "with", "if", "before", "after", "when"});
// "is it possible to x", "it is possible for x": whether something can be done.
constexpr std::string_view kPossible = "possible";
constexpr auto kPossibleLeads = std::to_array<std::string_view>({"it", "is"});
constexpr auto kPossibleLinks = std::to_array<std::string_view>({"to", "for"});

// Function words before a verb about taking ("is it ok to drink x", "can you take x", "can x be
// taken with y") that make it how the question asks, not what it asks about; so does a person
// the modules name ("can pregnant women drink x").
constexpr auto kTakers = join_word_lists(word_classes::kPersonPronouns, std::to_array<std::string_view>({"to", "be"}));

bool word_at(std::span<const std::string> tokens, std::size_t i, WordList list) {
  return i < tokens.size() && in_word_list(tokens[i], list);
}

// "how to x", "how do i x", "how can you x", "how do people x".
constexpr std::string_view kPeople = "people";

bool follows_how_frame(std::span<const std::string> tokens, std::size_t i) {
  if (i >= 2 && tokens[i - 2] == kHow && tokens[i - 1] == kTo) return true;
  return i >= 3 && tokens[i - 3] == kHow && in_word_list(tokens[i - 2], kAskingAuxiliaries) &&
         (in_word_list(tokens[i - 1], kPronouns) || tokens[i - 1] == kPeople);
}

bool is_verb_of_taking(std::span<const std::string> tokens, TokenRange range, const QuestionFrame& frame,
                       const NamesKind& names_person) {
  if (range.end != range.begin + 1 || range.begin == 0 || range.begin >= tokens.size()) return false;
  const std::size_t before = range.begin - 1;
  if (!is_verb_about_taking(tokens[range.begin])) return false;
  return in_word_list(tokens[before], kTakers) || in_word_list(tokens[before], kAskingAuxiliaries) ||
         frame.is_person_token(before) || (names_person && names_person({before, range.begin}));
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

// Token i links the asker to a state: "am", a linking verb after a person ("i feel") or opening
// the question, or one in its "-ing" form before the state, whoever is in it ("remedies for
// feeling bloated").
bool links_asker(std::span<const std::string> tokens, std::size_t i) {
  if (!in_word_list(tokens[i], kLinkingVerbs)) return false;
  // Opening the question, with its "i" left out: "feel on edge all the time".
  if (tokens[i] == kAm || i == 0) return true;
  if (tokens[i].ends_with(function_words::kGerundEnding) && i + 1 < tokens.size() && !is_stopword(tokens[i + 1])) return true;
  return std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i),
                     [](const std::string& token) { return in_word_list(token, word_classes::kPersonPronouns); });
}

// Token i is part of "all the time".
bool in_all_the_time(std::span<const std::string> tokens, std::size_t i) {
  for (std::size_t start = i >= 2 ? i - 2 : 0; start <= i; ++start) {
    if (start + kAllTheTime.size() > tokens.size()) break;
    if (std::equal(kAllTheTime.begin(), kAllTheTime.end(), tokens.begin() + static_cast<std::ptrdiff_t>(start)))
      return true;
  }
  return false;
}


// "what does the word ephemeral mean": "word" after "the" names the word a dictionary question asks about.
bool names_the_word_asked(std::span<const std::string> tokens, std::size_t i) {
  if (i == 0 || i + 1 >= tokens.size() || tokens[i - 1] != kThe || !in_word_list(tokens[i], kWordWords)) return false;
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const std::string& token) { return in_word_list(token, kDictionaryWords); });
}

// The number of tokens of a frame that asks for other words starting at token `start`, or none:
// "synonym(s) of/for x" and, opening the question, "synonym(s) x"; "word(s) that mean(s) x";
// "another word(s) for x"; "another way(s) to/of say(ing) x". The word asked about follows.
std::optional<std::size_t> other_words_frame(std::span<const std::string> tokens, std::size_t start) {
  if (word_at(tokens, start, kSynonymWords)) {
    if (word_at(tokens, start + 1, kSynonymLinks)) return 2;
    if (start == 0 && tokens.size() > 1) return 1;
    return std::nullopt;
  }
  if (word_at(tokens, start, kWordWords) && word_at(tokens, start + 1, kWordThatLinks) &&
      word_at(tokens, start + 2, kMeanWords)) {
    return 3;
  }
  if (word_at(tokens, start, kOtherWords) && word_at(tokens, start + 1, kWordWords) && start + 2 < tokens.size() &&
      tokens[start + 2] == kFor) {
    return 3;
  }
  if (word_at(tokens, start, kOtherWords) && word_at(tokens, start + 1, kWayWords) &&
      word_at(tokens, start + 2, kWayLinks) && word_at(tokens, start + 3, kSayWords) && start + 4 < tokens.size()) {
    return 4;
  }
  return std::nullopt;
}

constexpr std::size_t kLongestOtherWordsFrame = 4;

// Whether a frame that asks for other words ends right before token i.
bool other_words_frame_ends_before(std::span<const std::string> tokens, std::size_t i) {
  for (std::size_t length = 1; length <= kLongestOtherWordsFrame && length <= i; ++length) {
    if (other_words_frame(tokens, i - length) == length) return true;
  }
  return false;
}

}  // namespace

bool names_word_asked(std::span<const std::string> tokens, TokenRange range) {
  if (range.begin >= range.end || range.end > tokens.size()) return false;
  const auto dictionary_word = [](const std::string& token) { return in_word_list(token, kDictionaryWords); };
  const auto first = tokens.begin() + static_cast<std::ptrdiff_t>(range.begin);
  const auto last = tokens.begin() + static_cast<std::ptrdiff_t>(range.end);
  return std::any_of(tokens.begin(), tokens.end(), dictionary_word) && std::none_of(first, last, dictionary_word);
}

bool is_time_of_frame(std::span<const std::string> tokens, std::size_t i) {
  return i > 0 && word_at(tokens, i, kTimeWords) && in_word_list(tokens[i - 1], kTimeLeads);
}

bool frames_question(std::span<const std::string> tokens, std::size_t i) {
  if (i >= tokens.size()) return false;
  // A time frame: "at night", "every day".
  if (links_asker(tokens, i) || in_word_list(tokens[i], kFrequencyWords) || in_all_the_time(tokens, i) ||
      is_time_of_frame(tokens, i) || is_time_of_frame(tokens, i + 1))
    return true;
  if (i > 0 && in_word_list(tokens[i], kAllRightWords) && in_word_list(tokens[i - 1], kAllRightLeads)) return true;
  // "is honey fine for a cough", "is ginger ok to take": whether something is all right for a
  // purpose or to do.
  if (in_word_list(tokens[i], kAllRightWords) && word_at(tokens, i + 1, kAllRightFollowers)) return true;
  if (i > 0 && tokens[i] == kPossible && word_at(tokens, i - 1, kPossibleLeads) &&
      word_at(tokens, i + 1, kPossibleLinks))
    return true;
  if (in_word_list(tokens[i], kDictionaryWords)) return true;
  if (names_the_word_asked(tokens, i)) return true;
  if (asks_for_synonym(tokens, i)) return true;
  if (i > 0 && tokens[i - 1] == kHow && in_word_list(tokens[i], kMeasureWords)) return true;
  if (i > 0 && tokens[i - 1] == kWhat && in_word_list(tokens[i], kHappenWords)) return true;  // "what happens if"
  return i + 1 < tokens.size() && tokens[i + 1] == kBetween && in_word_list(tokens[i], kRelationshipWords);
}

bool asks_for_other_words(std::span<const std::string> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (asks_for_synonym(tokens, i)) return true;
  }
  return false;
}

bool asks_for_synonym(std::span<const std::string> tokens, std::size_t i) {
  if (i >= tokens.size()) return false;
  for (std::size_t start = i >= kLongestOtherWordsFrame - 1 ? i - (kLongestOtherWordsFrame - 1) : 0; start <= i;
       ++start) {
    if (const std::optional<std::size_t> length = other_words_frame(tokens, start); length && i < start + *length) {
      return true;
    }
  }
  // "a word that means very big": a degree word right after the frame asks for a stronger word
  // for what follows and names nothing itself.
  return word_at(tokens, i, kDegreeWords) && i + 1 < tokens.size() && other_words_frame_ends_before(tokens, i);
}

std::vector<bool> find_question_verbs(std::span<const std::string> tokens, std::span<const TokenRange> matched,
                                      std::span<const TokenRange> ranges,
                                      const std::optional<RelationPhrase>& relation, const QuestionFrame& frame,
                                      const NamesKind& names_person, const NamesKind& names_taken,
                                      const NamesKind& names_circumstance) {
  std::vector<bool> verbs(ranges.size(), false);
  // A verb of taking is no subject that another word could stand between ("drink peppermint tea").
  std::vector<TokenRange> subject_ranges(ranges.begin(), ranges.end());
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    if (is_verb_of_taking(tokens, ranges[r], frame, names_person)) {
      verbs[r] = true;
      subject_ranges[r] = TokenRange{};
    }
    // Nor is a way of asking about risks, a verb of starting or stopping, a quantity that says
    // how much of what follows, a verb's particle, a determiner or a circumstance: "combine garlic
    // pills and coumadin", "wants to start ginger capsules", "bit queasy today", "my toes cramp
    // up", "joints ache all winter".
    const TokenRange range = ranges[r];
    const bool one_word = range.end == range.begin + 1;
    if (range.begin < range.end && range.end <= tokens.size() &&
        (is_risk_wording(tokens.subspan(range.begin, range.end - range.begin)) ||
         (one_word && (is_aspect_verb(tokens[range.begin]) || qualifies_only(tokens, range.begin) ||
                       is_determiner(tokens[range.begin]))) ||
         (names_circumstance && names_circumstance(range))))
      subject_ranges[r] = TokenRange{};
  }
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    const TokenRange range = ranges[r];
    if (verbs[r] || range.end <= range.begin || range.begin >= tokens.size()) continue;
    const std::size_t i = range.begin;
    // The verb after "how do I" may be of several words ("get rid of", whose weak "get" the
    // trimmed range leaves out); elsewhere one word.
    const bool one_word = range.end == range.begin + 1;
    // "legs seizing up", "muscles knotting up": a doing with its particle tells what the subject
    // before it does.
    const bool phrasal_doing = one_word && i > 0 && tokens[i].ends_with(function_words::kGerundEnding) &&
                               i + 1 < tokens.size() && in_word_list(tokens[i + 1], kVerbParticles);
    // "which cheese pairs well with figs": a word before an adverb of manner is its verb.
    const bool before_manner = one_word && i + 1 < tokens.size() && in_word_list(tokens[i + 1], kMannerAdverbs);
    verbs[r] = phrasal_doing || before_manner || (r < matched.size() && follows_how_frame(tokens, matched[r].begin)) ||
               (one_word && (in_word_list(tokens[i], kActionVerbs) || (i == 1 && tokens[0] == kWho) ||
                             (stands_between_subjects(subject_ranges, r, i) && !(names_taken && names_taken(range)))));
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

bool asks_how_to_do(std::span<const std::string> tokens) {
  // The verb must follow the frame: "how do i" alone asks nothing.
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    if (follows_how_frame(tokens, i)) return true;
  }
  return false;
}

}  // namespace tolvaran
