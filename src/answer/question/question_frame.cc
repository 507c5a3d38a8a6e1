#include "src/answer/question/question_frame.h"

#include <algorithm>
#include <array>

#include "src/answer/words/amount_words.h"
#include "src/answer/words/function_words.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/risk_wording.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"
#include "src/answer/words/word_classes.h"

namespace tolvaran {
namespace {

// The function words the frame is read by.
constexpr auto kAuxiliaryVerbs = std::to_array<std::string_view>(
    {"is", "are", "am", "was", "were", "can", "could", "should", "would", "will", "do", "does", "did", "may", "might",
     "must", "shall"});
// Openers that ask whether something may be done; "does x have y" asks what x holds.
constexpr auto kPermissionOpeners = std::to_array<std::string_view>(
    {"is", "are", "am", "can", "could", "should", "would", "will", "may", "might", "must", "shall"});
constexpr auto kCopulaOpeners = std::to_array<std::string_view>({"is", "are", "was", "were"});
using function_words::kNot;
using function_words::kOr;
constexpr auto kBeForms = std::to_array<std::string_view>({"is", "are", "am", "im", "be", "been", "being", "was"});
constexpr auto kGivingVerbs = std::to_array<std::string_view>({"give", "gives", "giving", "gave", "given"});
constexpr auto kOtherTakingVerbs = std::to_array<std::string_view>(
    {"takes", "took", "have", "has", "having", "had", "drinks", "drank", "eats", "ate", "uses", "try", "tries",
     "trying", "tried", "swallow", "swallows", "swallowing", "swallowed", "chew", "chews", "chewing", "chewed"});
// Verbs of acting together: "x interacts with y", "does x mess with y".
using word_classes::kMixingVerbs;
// Of those, the ones a cook uses too: "what do you mix vinegar with". Interacting and interfering
// are risks wherever they are asked.
constexpr auto kBlendingVerbs = std::to_array<std::string_view>(
    {"mix", "mixes", "mixing", "mixed", "combine", "combines", "combining", "combined"});
// Stopping, starting or keeping on taking: "should my dad stop taking x".
constexpr auto kStoppingWords = std::to_array<std::string_view>({"stop", "stops", "stopping", "quit"});
// "give x up", "give up x": stopping, up to this many words before "up".
constexpr std::size_t kGivenUpReach = 3;
constexpr std::string_view kUp = "up";
// Verbs that say a doing goes on, starts or stops, in their forms: "keeps throwing up", "stop
// taking x", "can she keep taking x".
constexpr auto kAspectVerbs = std::to_array<std::string_view>(
    {"keep", "keeps", "kept", "keeping", "stop", "stops", "stopped", "stopping", "start", "starts", "started",
     "starting", "continue", "continues", "continued", "quit", "began", "begin", "begins"});
using function_words::kGerundEnding;
// "feel like throwing up", "feel like i'm going to be sick": a feeling of a doing frames it as the
// aspect verbs do.
constexpr auto kFeelingVerbs = std::to_array<std::string_view>({"feel", "feels", "feeling", "felt"});
constexpr std::string_view kLike = "like";
// "wants to start ginger", "needs to take iron", "the urge to puke", "about to throw up": an
// intention or an urge frames the doing after it.
constexpr auto kIntentionVerbs = std::to_array<std::string_view>(
    {"want", "wants", "wanted", "wanting", "need", "needs", "needed", "plan", "plans", "planning", "going", "urge",
     "about"});
constexpr auto kIntentionsAsOneWord = std::to_array<std::string_view>({"gonna", "wanna"});
using word_classes::kAvoidingVerbs;
constexpr auto kRefusals = std::to_array<std::string_view>({"not", "never"});
constexpr auto kRefusalLinks = std::to_array<std::string_view>({"to", "be"});
// Adverbs that may stand between a taker and its verb: "can she still have x".
constexpr auto kVerbAdverbs = std::to_array<std::string_view>(
    {"still", "also", "really", "safely", "even", "ever", "just", "regularly", "now", "then", "actually"});
using word_classes::kPossessiveDeterminers;
// Pronouns of other people (never a subject) and of the asker.
using word_classes::kOtherPeoplePronouns;
using word_classes::kTheyPronouns;
// Both a possessive and a pronoun.
constexpr std::string_view kHer = "her";
using word_classes::kAskerPronouns;
using word_classes::kPersonPronouns;
// "my 6 year old", "his 2 month old": an age names someone by a unit of time, which the modules
// name; an abbreviated unit is a spelling that a dictionary does not file.
constexpr auto kAgeUnitAbbreviations = std::to_array<std::string_view>({"yrs"});
constexpr std::string_view kOld = "old";
using function_words::kTo;
using function_words::kFor;
using function_words::kOn;
using function_words::kAnd;
constexpr auto kPrepositions = std::to_array<std::string_view>(
    {"with", "alongside", "plus", "for", "during", "while", "whilst", "when", "after", "before", "in", "on", "against",
     "without", "if", "since", "from"});
// After these an "on" complement is what someone takes: "while on warfarin", "if I am on x".
constexpr std::string_view kIf = "if";
constexpr auto kOnTakingLeads = std::to_array<std::string_view>({"while", "whilst", "when", "if"});
// Left out at the front of a complement: "with [any] medications", "with [his] heart pills".
constexpr auto kDeterminers = std::to_array<std::string_view>(
    {"a", "an", "the", "any", "some", "my", "his", "her", "our", "your", "their", "other", "all", "this", "that",
     "these", "those", "every", "each", "certain", "its"});
// A quantity said by a noun with "of" stands where a determiner does: "with [lots of] magnesium".
constexpr auto kQuantityNouns = std::to_array<std::string_view>({"lots", "lot", "plenty", "loads", "bit"});
// Words that end a statement to ask whether it holds: "..., right?", "..., correct?".
constexpr auto kConfirmTags = std::to_array<std::string_view>({"right", "correct", "true", "yeah"});
// A statement of a subject, a verb and what it says comes before such a tag.
constexpr std::size_t kShortestConfirmed = 4;
constexpr auto kConjunctions = std::to_array<std::string_view>(
    {"and", "or", "but", "so", "because", "then", "than", "though", "although", "unless", "until", "nor"});
using word_classes::kQuestionWords;
constexpr auto kOtherPhraseEnds = std::to_array<std::string_view>({"to", "not", "it", "there", "too"});
// Words of help before "for" or "with": "good for", "help with", "fine for".
constexpr auto kHelpLeads = std::to_array<std::string_view>(
    {"help", "helps", "helping", "helped", "helpful", "good", "best", "better", "great", "fine", "ok", "okay",
     "remedy", "remedies", "treatment", "treatments", "cure", "cures", "relief", "relieve", "aid", "aids", "works",
     "work", "effective", "natural", "stuff", "something", "anything", "used", "use", "take", "taken", "eat",
     "drink", "try"});
// "Is it ok to take x", "is x fine to take": asking leave (kAllRightWords) before "to".
constexpr auto kLeaveFollowers = std::to_array<std::string_view>(
    {"to", "during", "while", "whilst", "in", "with", "if", "before", "after", "when"});
// "max iron per day": these ask for a limit before the name of what is taken, too.
constexpr auto kMaxWords = std::to_array<std::string_view>({"max", "maximum"});
constexpr auto kUpperWords = join_word_lists(kMaxWords, std::to_array<std::string_view>({"upper", "highest"}));
constexpr auto kUpperFollowers =
    std::to_array<std::string_view>({"dose", "doses", "dosage", "amount", "limit", "intake", "daily", "safe"});
constexpr std::string_view kMost = "most";
// How far after "most" the verb of "the most x you can take" may stand.
constexpr std::size_t kMostReach = 7;
constexpr std::size_t kLongestComplement = 4;
constexpr std::string_view kWithout = "without";
using function_words::kCan;
constexpr std::string_view kCannot = "cannot";
// A doing that goes badly ("i sleep badly"), and one named as going badly ("poor sleep").
constexpr auto kBadlyWords = std::to_array<std::string_view>({"badly", "poorly", "terribly", "awfully"});
constexpr auto kPoorWords = std::to_array<std::string_view>({"poor", "bad", "terrible", "awful", "no"});
// Verbs of only managing a doing: "get to sleep", "get back to sleep", "trouble getting to sleep".
constexpr auto kReachingVerbs = std::to_array<std::string_view>({"get", "go", "getting", "going"});
// Nouns of not managing a doing: "trouble getting to sleep", "difficulty getting back to sleep".
constexpr auto kNotManagingNouns = std::to_array<std::string_view>({"trouble", "difficulty", "difficulties"});
constexpr std::string_view kBack = "back";
// Helping someone do something: "what helps you sleep", "something to help me nod off".
constexpr auto kHelpingVerbs = std::to_array<std::string_view>({"help", "helps", "helping"});

bool at(std::span<const std::string> tokens, std::size_t i, WordList list) {
  return i < tokens.size() && in_word_list(tokens[i], list);
}

bool ends_phrase(std::span<const std::string> tokens, std::size_t i) {
  return at(tokens, i, kPrepositions) || at(tokens, i, kAuxiliaryVerbs) || at(tokens, i, kOtherPeoplePronouns) ||
         at(tokens, i, kTheyPronouns) ||
         at(tokens, i, kAskerPronouns) || at(tokens, i, kConjunctions) || at(tokens, i, kQuestionWords) ||
         at(tokens, i, kOtherPhraseEnds) || (i < tokens.size() && is_taking_verb(tokens[i])) ||
         at(tokens, i, kMixingVerbs);
}

// A verb of doing in a verb's place that is no verb of taking, mixing, feeling, wanting, avoiding
// or going on: "how do i [brew]", "how to [peel]".
bool is_doing_verb(std::span<const std::string> tokens, std::size_t i) {
  if (!at_verb_place(tokens, i) || is_stopword(tokens[i]) || is_verb_about_taking(tokens[i])) return false;
  return !at(tokens, i, kAspectVerbs) && !at(tokens, i, kFeelingVerbs) && !at(tokens, i, kIntentionVerbs) &&
         !at(tokens, i, kAvoidingVerbs) && !at(tokens, i, kVerbAdverbs) && !at(tokens, i, kHelpLeads) &&
         !at(tokens, i, kOtherPhraseEnds) && !at(tokens, i, kAuxiliaryVerbs) && !at(tokens, i, kDeterminers);
}

// The phrases known before the frame is read: the names the modules hold and the ages.
struct KnownPhrases {
  std::span<const TokenRange> names;
  std::vector<TokenRange> ages;
};

// "my 6 year old": a word and "old" after a unit of time.
std::vector<TokenRange> read_ages(std::span<const std::string> tokens, const NamesKind& names_time) {
  std::vector<TokenRange> ages;
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i + 2] != kOld) continue;
    if (at(tokens, i + 1, kAgeUnitAbbreviations) || (names_time && names_time({i + 1, i + 2})))
      ages.push_back({i, i + 3});
  }
  return ages;
}

// The name that starts at token i, if one does.
std::optional<TokenRange> name_at(std::span<const TokenRange> names, std::size_t i) {
  std::optional<TokenRange> longest;
  for (const TokenRange& name : names) {
    if (name.begin == i && name.end > i && (!longest || name.end > longest->end)) longest = name;
  }
  return longest;
}

// The noun phrase that starts at token i: a name the modules hold, an age ("6 year old"), else
// the words up to the next function word, at most kLongestComplement.
TokenRange phrase_at(std::span<const std::string> tokens, const KnownPhrases& known, std::size_t i) {
  if (const auto name = name_at(known.names, i)) return *name;
  if (const auto age = name_at(known.ages, i)) return *age;
  std::size_t end = i;
  while (end < tokens.size() && end - i < kLongestComplement && !ends_phrase(tokens, end)) ++end;
  return {i, end};
}

std::size_t skip_adverbs(std::span<const std::string> tokens, std::size_t i) {
  while (at(tokens, i, kVerbAdverbs)) ++i;
  return i;
}

// The verb of taking at token i, or one after a word of stopping or keeping on ("stop taking").
bool takes_at(std::span<const std::string> tokens, std::size_t i) {
  if (i >= tokens.size()) return false;
  if (is_taking_verb(tokens[i])) return true;
  return at(tokens, i, kAspectVerbs) && i + 1 < tokens.size() && is_taking_verb(tokens[i + 1]);
}

void mark_person(QuestionFrame& frame, TokenRange range) {
  if (range.begin >= range.end) return;
  for (std::size_t i = range.begin; i < range.end && i < frame.person_tokens.size(); ++i) frame.person_tokens[i] = true;
  frame.people.push_back(range);
}

// "her" is a possessive before a word that may be a noun, else a pronoun.
bool is_possessive_at(std::span<const std::string> tokens, std::size_t i) {
  if (!at(tokens, i, kPossessiveDeterminers)) return false;
  if (tokens[i] != kHer) return true;
  return i + 1 < tokens.size() && !ends_phrase(tokens, i + 1);
}

// People around the question: pronouns, a possessive phrase that takes, is given or is on
// something ("my mum takes", "give my 6 year old", "can my husband take") or that the modules
// file as a person, and a bare phrase in the taker's place ("can kids have", "safe for seniors to
// take", "grandma is on").
void read_people(std::span<const std::string> tokens, const KnownPhrases& names, const NamesKind& names_person,
                 QuestionFrame& frame) {
  // After a verb of giving, "her" is whom something is given to ("give her echinacea") unless a
  // person follows ("give her son zinc").
  const auto possessive_at = [&](std::size_t i) {
    if (!is_possessive_at(tokens, i)) return false;
    if (tokens[i] != kHer || i == 0 || !at(tokens, i - 1, kGivingVerbs)) return true;
    const TokenRange owned = phrase_at(tokens, names, i + 1);
    return owned.begin < owned.end && names_person && names_person(owned);
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (at(tokens, i, kAskerPronouns)) frame.person_tokens[i] = true;
    const bool other = at(tokens, i, kOtherPeoplePronouns) || at(tokens, i, kTheyPronouns);
    if (other && !possessive_at(i)) mark_person(frame, {i, i + 1});
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool possessive = possessive_at(i);
    const std::size_t start = possessive ? i + 1 : i;
    if (start >= tokens.size() || ends_phrase(tokens, start) || at(tokens, start, kDeterminers)) continue;
    if (!possessive && frame.is_person_token(start)) continue;
    const TokenRange phrase = phrase_at(tokens, names, start);
    if (phrase.begin >= phrase.end) continue;
    const std::size_t after = skip_adverbs(tokens, phrase.end);
    const bool is_age = phrase.end - phrase.begin == 3 && tokens[phrase.end - 1] == kOld;
    const bool takes_after = takes_at(tokens, after);
    const bool is_on = at(tokens, after, kBeForms) && after + 1 < tokens.size() && tokens[after + 1] == kOn;
    const bool after_aux = i > 0 && at(tokens, i - 1, kAuxiliaryVerbs);
    const bool after_giving = i > 0 && at(tokens, i - 1, kGivingVerbs);
    const bool for_to = i > 0 && tokens[i - 1] == kFor && phrase.end < tokens.size() && tokens[phrase.end] == kTo;
    const bool opens_clause = i == 0 || at(tokens, i - 1, kConjunctions);
    bool person = false;
    if (possessive) {
      person = is_age || takes_after || (is_on && opens_clause) || after_giving || for_to ||
               (names_person && names_person(phrase));
    } else {
      person = (after_aux && takes_after && !at(tokens, after, kBeForms)) || for_to || (is_on && opens_clause);
    }
    if (!person) continue;
    mark_person(frame, {possessive ? i : phrase.begin, phrase.end});
    i = phrase.end - 1;
  }
}

// What a verb of taking acts on: "i take [an aspirin]", "can i add [turmeric]".
void read_taken_objects(std::span<const std::string> tokens, const KnownPhrases& names, QuestionFrame& frame) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_taking_verb(tokens[i])) continue;
    std::size_t start = i + 1;
    while (at(tokens, start, kDeterminers) || frame.is_person_token(start)) ++start;
    if (start >= tokens.size() || ends_phrase(tokens, start)) continue;
    const TokenRange phrase = phrase_at(tokens, names, start);
    if (phrase.begin >= phrase.end) continue;
    frame.complements.push_back(
        FrameComplement{.preposition = kTakenObject, .at = i, .phrase = phrase, .after_taking = true, .after_help = false});
  }
}

// A cause told before the word that says so is read as one told after "from": "diet related",
// "stress-related".
constexpr std::string_view kRelated = "related";

void read_causes_told_before(std::span<const std::string> tokens, QuestionFrame& frame) {
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i] != kRelated || is_stopword(tokens[i - 1])) continue;
    frame.complements.push_back(FrameComplement{.preposition = function_words::kFrom, .at = i, .phrase = {i - 1, i}});
  }
}

void read_complements(std::span<const std::string> tokens, const KnownPhrases& names, QuestionFrame& frame) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!at(tokens, i, kPrepositions) && tokens[i] != kAnd) continue;
    std::size_t start = i + 1;
    while (at(tokens, start, kDeterminers) || frame.is_person_token(start) ||
           (start < tokens.size() && tokens[i] != kOn && at(tokens, start, kBeForms)) || is_quantity_of(tokens, start))
      start += is_quantity_of(tokens, start) ? 2 : 1;
    if (start >= tokens.size() || ends_phrase(tokens, start)) continue;
    // "coming down with something": a pronoun that names nothing is no thing taken beside.
    if (tokens[i] == function_words::kWith && at(tokens, start, word_classes::kSomethingPronouns)) continue;
    const TokenRange phrase = phrase_at(tokens, names, start);
    if (phrase.begin >= phrase.end) continue;
    // "tell me if curcumin capsules are safe": a thing and a verb after "if" ask a question of
    // their own, where "if pregnant" and "if you are pregnant" name a state.
    if (tokens[i] == kIf && start == i + 1) {
      std::size_t after = phrase.end;
      while (after < tokens.size() && !is_stopword(tokens[after])) ++after;
      if (at(tokens, after, kPermissionOpeners)) continue;
    }
    const auto listed = std::find(kPrepositions.begin(), kPrepositions.end(), tokens[i]);
    FrameComplement complement{
        .preposition = listed == kPrepositions.end() ? kAnd : *listed, .at = i, .phrase = phrase};
    // What stands before the preposition, past the thing taken: "take [x] with", "help [x] with".
    for (std::size_t back = i; back-- > 0;) {
      if (at(tokens, back, kPrepositions) && back + 1 < i) break;
      if (is_taking_verb(tokens[back]) || at(tokens, back, kMixingVerbs)) {
        complement.after_taking = true;
        break;
      }
      if (at(tokens, back, kHelpLeads) && back + 1 == i) {
        complement.after_help = true;
        break;
      }
      if (is_doing_verb(tokens, back)) {
        complement.after_doing = true;
        break;
      }
      if (at(tokens, back, kQuestionWords) || at(tokens, back, kConjunctions)) break;
    }
    // "is on warfarin", "while on x", "if I am on x", "is 80 and on lots of meds".
    if (tokens[i] == kOn && i > 0 &&
        (at(tokens, i - 1, kBeForms) || at(tokens, i - 1, kOnTakingLeads) || frame.is_person_token(i - 1) ||
         tokens[i - 1] == kAnd))
      complement.after_taking = true;
    frame.complements.push_back(complement);
  }
}

// Whether what a word of stopping at token i stops, past its determiners, is a condition: "a
// cough" in "how to stop a cough", not "my garlic supplements".
bool stops_condition(std::span<const std::string> tokens, const KnownPhrases& names, std::size_t i,
                     const NamesKind& names_condition) {
  std::size_t start = i + 1;
  while (at(tokens, start, kDeterminers)) ++start;
  if (!names_condition || start >= tokens.size() || ends_phrase(tokens, start)) return false;
  const TokenRange stopped = phrase_at(tokens, names, start);
  return stopped.begin < stopped.end && names_condition(stopped);
}

// "give them up", "give up my garlic pills": stopping what is given up, unless that is a
// condition ("give up on this cough").
bool gives_up(std::span<const std::string> tokens, std::size_t i, const KnownPhrases& names,
              const NamesKind& names_condition) {
  if (!at(tokens, i, kGivingVerbs)) return false;
  for (std::size_t up = i + 1; up < tokens.size() && up <= i + kGivenUpReach; ++up) {
    if (tokens[up] != kUp) continue;
    // What stands between, or else what follows: what is given up.
    const std::size_t from = up == i + 1 ? up : i;
    return !stops_condition(tokens, names, from, names_condition);
  }
  return false;
}

bool refuses(std::span<const std::string> tokens, const KnownPhrases& names, const NamesKind& names_condition) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (gives_up(tokens, i, names, names_condition)) return true;
    // "stop taking x", "stop my garlic supplements"; not "stop a cough".
    if (at(tokens, i, kStoppingWords)) {
      if (is_taking_verb(tokens[i + 1])) return true;
      if (at(tokens, i + 1, kDeterminers) && !stops_condition(tokens, names, i, names_condition)) return true;
    }
    if (!at(tokens, i, kRefusals)) continue;
    const std::size_t verb = at(tokens, i + 1, kRefusalLinks) ? i + 2 : i + 1;
    if (verb < tokens.size() && is_taking_verb(tokens[verb])) return true;
  }
  return false;
}

// "the most x you can take", "max dose", "upper limit".
bool asks_limit(std::span<const std::string> tokens, std::span<const TokenRange> names) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (at(tokens, i, kUpperWords) && at(tokens, i + 1, kUpperFollowers)) return true;
    if (at(tokens, i, kMaxWords) && name_at(names, i + 1)) return true;
    if (tokens[i] != kMost) continue;
    for (std::size_t j = i + 1; j < tokens.size() && j <= i + kMostReach; ++j) {
      if (is_taking_verb(tokens[j])) return true;
    }
  }
  return false;
}

bool asks_upper(std::span<const std::string> tokens, std::span<const TokenRange> names) {
  if (asks_limit(tokens, names)) return true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // "too much zinc", "turmeric is too much", "how much is too much"; not "after eating too
    // much", which names a cause.
    if (tokens[i] == "too" && at(tokens, i + 1, word_classes::kMuchOrMany)) {
      // "after too much coffee", "from drinking too much wine": how much of the cause was had.
      if (i > 0) {
        const std::size_t before = i > 1 && is_taking_verb(tokens[i - 1]) ? i - 2 : i - 1;
        if (tokens[before] == function_words::kAfter || tokens[before] == function_words::kFrom) continue;
      }
      const bool thing_after = i + 2 < tokens.size() && !ends_phrase(tokens, i + 2);
      const bool after_be = i > 0 && at(tokens, i - 1, kBeForms);
      if (thing_after || after_be || std::find(tokens.begin(), tokens.end(), "how") != tokens.end()) return true;
    }
  }
  return false;
}

bool asks_leave(std::span<const std::string> tokens, const QuestionFrame& frame) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!in_word_list(tokens[i], kAllRightWords)) continue;
    if (at(tokens, i + 1, kLeaveFollowers)) return true;
    // "is it okay for kids to drink x", "is x ok for her": not "is honey fine for a cough".
    if (tokens[i + 1] == kFor) {
      for (std::size_t j = i + 2; j < tokens.size(); ++j) {
        if (is_taking_verb(tokens[j])) return true;
      }
      if (frame.is_person_token(i + 2) && !is_possessive_at(tokens, i + 2)) return true;
    }
    // "is turmeric ok or not".
    if (tokens[i + 1] == "or" && i + 2 < tokens.size() && tokens[i + 2] == "not") return true;
  }
  return false;
}

// "is garlic a herb or a vegetable", "are bats birds or mammals": a copula opens the question and
// "or" offers another answer than yes or no ("or not" does not). An "or" inside a name the modules
// hold is part of the name.
bool offers_alternatives(std::span<const std::string> tokens, std::span<const TokenRange> names) {
  if (tokens.empty() || !at(tokens, 0, kCopulaOpeners)) return false;
  for (std::size_t i = 2; i + 1 < tokens.size(); ++i) {
    const bool in_name = std::any_of(names.begin(), names.end(),
                                     [i](const TokenRange& name) { return name.begin < i && i + 1 < name.end; });
    if (tokens[i] == kOr && tokens[i + 1] != kNot && !in_name) return true;
  }
  return false;
}

// Token i opens a yes/no clause: an auxiliary that opens the question, or one right before a
// person ("my kid has a cold, can he take zinc"). An auxiliary after a question word opens that
// word's clause: "what should I give him" asks what.
bool opens_yes_no_clause(std::span<const std::string> tokens, const QuestionFrame& frame, std::size_t i) {
  if (!at(tokens, i, kPermissionOpeners)) return false;
  if (i > 0 && at(tokens, i - 1, kQuestionWords)) return false;
  return i == 0 || frame.is_person_token(i + 1) || at(tokens, i + 1, kPossessiveDeterminers);
}

// A yes/no question whose verb of taking has its taker, "to" or "be" right before it.
bool asks_permission(std::span<const std::string> tokens, const QuestionFrame& frame) {
  bool opened = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    opened = opened || opens_yes_no_clause(tokens, frame, i);
    if (!opened || i == 0 || !is_taking_verb(tokens[i])) continue;
    std::size_t before = i - 1;
    while (before > 0 && (at(tokens, before, kVerbAdverbs) || at(tokens, before, kAspectVerbs))) --before;
    if (frame.is_person_token(before) || tokens[before] == kTo || tokens[before] == "be") return true;
  }
  return false;
}

}  // namespace

bool is_taking_verb(std::string_view token) {
  return in_word_list(token, kTakingVerbForms) || in_word_list(token, kOtherTakingVerbs) ||
         in_word_list(token, kGivingVerbs);
}

bool at_verb_place(std::span<const std::string> tokens, std::size_t at) {
  return at > 0 && at <= tokens.size() && in_word_list(tokens[at - 1], kVerbPlaceWords);
}

bool is_determiner(std::string_view token) { return in_word_list(token, kDeterminers); }

bool ends_with_confirm_tag(std::span<const std::string> tokens) {
  return tokens.size() >= kShortestConfirmed && in_word_list(tokens.back(), kConfirmTags) &&
         !at(tokens, 0, kQuestionWords);
}

bool is_quantity_of(std::span<const std::string> tokens, std::size_t at) {
  // A noun that a number counts before "of" is a unit of what follows: "two cloves of garlic".
  const bool counted = at > 0 && at <= tokens.size() && is_number(tokens[at - 1]);
  return at + 1 < tokens.size() && (counted || in_word_list(tokens[at], kQuantityNouns)) &&
         tokens[at + 1] == function_words::kOf;
}

bool qualifies_only(std::span<const std::string> tokens, std::size_t at) {
  if (at >= tokens.size()) return false;
  const bool degree = at + 1 < tokens.size() && in_word_list(tokens[at], kQuantityNouns) && !is_stopword(tokens[at + 1]);
  return degree || in_word_list(tokens[at], kVerbParticles);
}

bool is_be_form(std::string_view token) { return in_word_list(token, kBeForms); }

bool is_aspect_verb(std::string_view token) { return in_word_list(token, kAspectVerbs); }

bool is_verb_about_taking(std::string_view token) {
  return is_taking_verb(token) || in_word_list(token, kMixingVerbs) || in_word_list(token, kStoppingWords) ||
         in_word_list(token, kAvoidingVerbs);
}

// What someone says they or another cannot do, or do only badly: "can not" or "cannot", before
// or after whoever cannot ("i can't sleep", "my son cant sleep", "why can't she sleep"), or with
// nobody named ("cant sleep, what helps"), and the words of the doing that follow it, past a verb
// of only managing it ("cant get to sleep", "can't get back to sleep"), or trouble only managing
// it ("trouble getting to sleep"); a doing said to go badly ("i sleep badly"); a doing named as
// poor ("poor sleep", "no sleep"); a doing someone is helped to ("what helps you sleep").
TokenRange read_cannot_do(std::span<const std::string> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (at(tokens, i, kBadlyWords) && i > 0 && !is_stopword(tokens[i - 1])) return {i - 1, i + 1};
    if (at(tokens, i, kPoorWords) && i + 1 < tokens.size() && !is_stopword(tokens[i + 1]) &&
        !at(tokens, i + 1, kBadlyWords))
      return {i + 1, i + 2};
    std::size_t after = i;
    const bool trouble = at(tokens, i, kNotManagingNouns) && at(tokens, i + 1, kReachingVerbs);
    // Help asked for someone to do something says they cannot do it well.
    const bool helped = at(tokens, i, kHelpingVerbs) &&
                        (at(tokens, i + 1, kAskerPronouns) || at(tokens, i + 1, kOtherPeoplePronouns) ||
                         at(tokens, i + 1, kTheyPronouns));
    if (helped) {
      after = i + 2;
    } else if (tokens[i] == kCannot || trouble) {
      after = i + 1;
    } else if (tokens[i] == kCan && i + 1 < tokens.size() && tokens[i + 1] == kNot) {
      after = i + 2;
    } else {
      continue;
    }
    const bool person_after = at(tokens, after, kAskerPronouns) || at(tokens, after, kPersonPronouns);
    std::size_t begin = person_after ? after + 1 : after;
    // "get to sleep", "get back to sleep": the doing is what is reached.
    if (at(tokens, begin, kReachingVerbs)) {
      std::size_t to = begin + 1;
      if (to < tokens.size() && tokens[to] == kBack) ++to;
      if (to + 1 < tokens.size() && tokens[to] == kTo) begin = to + 1;
    }
    // Trouble only with reaching something: "trouble getting there" names no doing.
    if (trouble && begin == after) continue;
    std::size_t end = begin;
    while (end < tokens.size() && end - begin < kLongestComplement && !ends_phrase(tokens, end) &&
           !at(tokens, end, kDeterminers))
      ++end;
    if (end > begin) return {begin, end};
  }
  return {};
}

QuestionFrame read_question_frame(std::span<const std::string> tokens, std::span<const TokenRange> names,
                                  const NamesKind& names_person, const NamesKind& names_condition,
                                  const NamesKind& names_time) {
  const KnownPhrases known{.names = names, .ages = read_ages(tokens, names_time)};
  QuestionFrame frame;
  frame.person_tokens.assign(tokens.size(), false);
  // "can not sleep, what helps": an opening auxiliary whose "not" was kept says what the asker
  // cannot do, the "i" left out; a negated question drops its "not" ("can't i take x").
  frame.yes_no = !tokens.empty() && in_word_list(tokens.front(), kAuxiliaryVerbs) && !at(tokens, 1, kRefusals);
  for (std::size_t i = 0; i < tokens.size() && !frame.taking_verb; ++i) {
    if (is_taking_verb(tokens[i])) frame.taking_verb = i;
  }
  read_people(tokens, known, names_person, frame);
  frame.framing_verb_tokens.assign(tokens.size(), false);
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (at(tokens, i, kAspectVerbs) && tokens[i + 1].ends_with(kGerundEnding)) frame.framing_verb_tokens[i] = true;
    if (at(tokens, i, kFeelingVerbs) && tokens[i + 1] == kLike)
      frame.framing_verb_tokens[i] = frame.framing_verb_tokens[i + 1] = true;
    if (at(tokens, i, kIntentionVerbs) && tokens[i + 1] == kTo)
      frame.framing_verb_tokens[i] = frame.framing_verb_tokens[i + 1] = true;
    // "i'm gonna puke": an intention typed as one word.
    if (at(tokens, i, kIntentionsAsOneWord)) frame.framing_verb_tokens[i] = true;
  }
  // A clause after a question word is that word's: "what can I take for x" asks what.
  for (std::size_t i = 1; i < tokens.size() && !frame.yes_no && !at(tokens, i - 1, kQuestionWords); ++i)
    frame.yes_no = opens_yes_no_clause(tokens, frame, i);
  // A statement with a tag that asks whether it holds: "ginger is good for nausea, right?".
  frame.confirm_tag = ends_with_confirm_tag(tokens);
  frame.yes_no = frame.yes_no || frame.confirm_tag;
  frame.offers_alternatives = frame.yes_no && offers_alternatives(tokens, names);
  read_complements(tokens, known, frame);
  read_causes_told_before(tokens, frame);
  read_taken_objects(tokens, known, frame);
  frame.had_tokens.assign(tokens.size(), false);
  for (const FrameComplement& complement : frame.complements) {
    const bool after_taking_verb = complement.preposition == kTakenObject && complement.at > 0 &&
                                   complement.at < tokens.size() && tokens[complement.at - 1] == function_words::kAfter;
    if (complement.preposition != function_words::kAfter && !after_taking_verb) continue;
    for (std::size_t i = complement.phrase.begin; i < complement.phrase.end && i < tokens.size(); ++i)
      frame.had_tokens[i] = true;
  }
  frame.asks_permission = asks_permission(tokens, frame);
  frame.asks_leave = asks_leave(tokens, frame);
  frame.refuses_taking = refuses(tokens, known, names_condition);
  frame.asks_upper_amount = asks_upper(tokens, names);
  frame.asks_limit = asks_limit(tokens, names);
  frame.cannot_do = read_cannot_do(tokens);
  for (const FrameComplement& complement : frame.complements) {
    if (complement.preposition == kWithout) frame.left_out.push_back(complement.phrase);
  }
  // A dictionary question asks about the word, not the risk it may name: "meaning of risk".
  const bool asks_about_a_word = has_word_from(tokens, kDictionaryWords);
  // A risk word inside a name of several words names the thing ("trail mix", "safe house"), unless
  // the name is itself a way of asking about risks ("side effects").
  const auto in_longer_name = [names, tokens](std::size_t i) {
    return std::any_of(names.begin(), names.end(), [i, tokens](const TokenRange& name) {
      return name.end - name.begin > 1 && i >= name.begin && i < name.end &&
             !is_risk_wording(tokens.subspan(name.begin, name.end - name.begin));
    });
  };
  bool mixing = false;
  for (std::size_t i = 0; i < tokens.size() && !asks_about_a_word; ++i) {
    if (!is_risk_word_at(tokens, i) || in_longer_name(i)) continue;
    if (at(tokens, i, kBlendingVerbs)) {
      mixing = true;
    } else {
      frame.names_risk = true;
    }
  }
  // Only a question that asks what or how to mix ("what do you mix vinegar with") may mix foods
  // for their own sake; any other mixing is read as a risk.
  frame.risk_by_mixing_only = mixing && !frame.names_risk && at(tokens, 0, kQuestionWords);
  frame.names_risk = frame.names_risk || mixing;
  return frame;
}

}  // namespace tolvaran
