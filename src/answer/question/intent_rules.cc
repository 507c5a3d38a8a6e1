/*
 * Decides the intent by running cue tests in a fixed order and returning at the first that holds,
 * with General when none does. The tests look at single words, word pairs, the relation hint and,
 * for definitions, how many phrases of each kind there are. Since one question can hold several
 * cues, moving a rule changes answers. The two functions at the end put narrower questions of
 * their own and do not look at the chosen intent.
 */
#include "src/answer/question/intent_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/word_list_tests.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/words/word_classes.h"

namespace tolvaran {
namespace {

using enum QuestionIntent;

using word_classes::kMuchOrMany;
constexpr auto kDoseWords = std::to_array<std::string_view>({"rda", "dose", "doses", "dosage"});
// These words alone decide nothing for the intent; a richness word must also be in the question.
constexpr auto kFoodWords = std::to_array<std::string_view>(
    {"food", "foods", "fruit", "fruits", "plant", "plants", "source", "sources", "vegetable", "vegetables"});
// Of those, the ones that name no kind of holder.
constexpr auto kAnyHolderWords = std::to_array<std::string_view>({"source", "sources"});
// Several of these, such as "good" and "best", are also everyday words, so they count only beside
// a food word.
constexpr auto kRichnessWords =
    std::to_array<std::string_view>({"has", "high", "rich", "have", "most", "good", "best", "richest", "contain",
                                     "highest", "provide", "contains", "provides", "containing"});
constexpr auto kSourceRelations = std::to_array<std::string_view>({"CONTAINED_IN", "SOURCE_OF", "CONTAINS"});
constexpr auto kInList = std::to_array<std::string_view>({"in"});
constexpr auto kOfList = std::to_array<std::string_view>({function_words::kOf});
// Both directions are listed, so the hint counts whichever side of the fact is the cause.
constexpr auto kCauseRelations = std::to_array<std::string_view>({"CAUSES", "TRIGGERS", "CAUSED_BY", "TRIGGERED_BY"});
constexpr auto kCauseWords = std::to_array<std::string_view>({"why", "cause", "causes", "caused"});
constexpr auto kDefinitionOpeners = std::to_array<std::string_view>({"who", "define", "what"});
// "the same as": a comparison for the intent, whatever else it asks.
constexpr auto kSameWord = std::to_array<std::string_view>({"same"});
constexpr auto kEffectWords = std::to_array<std::string_view>(
    {"benefit", "benefits", "good", "help", "helps", "used", "use", "uses", "effect", "effects", "treat", "treats"});
// "what does it do" asks what the subject does.
constexpr std::string_view kDo = "do";

// Without a hint this is false, whatever the names.
bool hint_is(const std::optional<std::string>& hint, WordList names) { return hint && in_word_list(*hint, names); }

// A dictionary word ("mean", "definition") asks for a definition as "what is" does.
bool is_dictionary_phrase(const QuestionPhrase& phrase) {
  // A dictionary word that is itself the subject does not count, so it can be asked about like any
  // other word.
  return !phrase.is_subject && phrase.words.size() == 1 && in_word_list(phrase.words.front(), kDictionaryWords);
}

// One subject phrase and nothing else but dictionary words, in a question that opens like
// "what is" or "define", or that holds a dictionary word wherever it stands ("meaning of effect").
bool asks_definition(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases) {
  const std::size_t subjects = count_subject_phrases(phrases);
  const auto dictionary_words = std::count_if(phrases.begin(), phrases.end(), is_dictionary_phrase);
  // A lone word is no definition question, and leaving here also keeps front() and back() from
  // being read on an empty list.
  if (tokens.size() < 2) return false;
  const bool opens_definition = in_word_list(tokens.front(), kDefinitionOpeners) || dictionary_words > 0;
  // The sum must reach the full phrase count, so a single other leftover word rules a definition
  // out. One subject and "mean" give 1 + 1 = 2 of 2 phrases; with a further word it is 2 of 3. A
  // closing "do" is left for the Effect rule.
  return subjects == 1 && static_cast<std::size_t>(subjects + dictionary_words) == phrases.size() &&
         tokens.back() != kDo && opens_definition;
}

}  // namespace

QuestionIntent classify_intent(std::span<const std::string> tokens, std::span<const QuestionPhrase> phrases,
                               const std::optional<std::string>& relation_hint, bool about_risks) {
  // Amount cues come before the risk flag, so a question with both asks for an amount.
  if (has_word_pair(tokens, "how", kMuchOrMany)) return Amount;
  if (has_word_from(tokens, kDoseWords)) return Amount;
  if (about_risks) return Risk;
  // The two words may stand anywhere: "foods high in iron" passes by "foods" and "high".
  if (has_word_from(tokens, kFoodWords) && has_word_from(tokens, kRichnessWords)) return Source;
  if (hint_is(relation_hint, kSourceRelations)) return Source;
  if (has_word_pair(tokens, "found", kInList)) return Source;
  if (has_word_pair(tokens, "made", kMadeLinks)) return Source;
  if (has_word_from(tokens, kIngredientWords)) return Source;
  if (has_word_pair(tokens, "sources", kOfList)) return Source;
  if (has_word_pair(tokens, "source", kOfList)) return Source;
  if (hint_is(relation_hint, kCauseRelations)) return Cause;
  if (has_word_from(tokens, kCauseWords)) return Cause;
  // Must stay ahead of the effect words: in "meaning of effect" the subject is itself one of them,
  // and the question would end up as Effect.
  if (asks_definition(tokens, phrases)) return Definition;
  // Comes before the auxiliary rule, so a comparison that opens with an asking auxiliary is
  // General and not Effect.
  if ((has_word_from(tokens, word_classes::kComparingWords) || has_word_from(tokens, kSameWord))) return General;
  if (!tokens.empty() && in_word_list(tokens.front(), word_classes::kAskingAuxiliaries)) return Effect;
  if (!tokens.empty() && tokens.back() == kDo) return Effect;
  if (has_word_from(tokens, kEffectWords)) return Effect;
  // The relation's kind is consulted last, when no word in the question has settled the intent.
  if (relation_hint && (is_benefit_relation(*relation_hint) || is_harm_relation(*relation_hint))) return Effect;
  return General;
}

// Looser than the definition rule: further leftover words are allowed, and how the question opens
// does not matter.
bool asks_meaning(const QuestionProfile& profile) {
  return count_subject_phrases(profile.phrases) == 1 && std::any_of(profile.phrases.begin(), profile.phrases.end(), is_dictionary_phrase);
}

// One kind of holder is enough, even next to a general word: "plant sources of iron" passes by
// "plant", while "sources of iron" has only "sources" and fails.
bool asks_for_taken_holders(std::span<const std::string> tokens) {
  return std::any_of(tokens.begin(), tokens.end(), [](const std::string& token) {
    return in_word_list(token, kFoodWords) && !in_word_list(token, kAnyHolderWords);
  });
}

}  // namespace tolvaran
