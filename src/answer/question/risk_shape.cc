#include "src/answer/question/risk_shape.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/risk_frame.h"
#include "src/answer/words/amount_words.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/word_list_tests.h"
#include "src/answer/words/word_classes.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// A tag that asks whether it is all right ("..., ok?", "is that alright") is one of the words of
// leave, or asks whether it is safe ("safe?").
constexpr std::string_view kSafe = "safe";
// Verbs of taking that the frame's own verbs leave out: starting, going on with, doubling, adding.
// Not "keep": before a thing it stores it ("keep the honey in the fridge"), and before a doing the
// doing names the taking ("keep taking iron").
constexpr auto kMoreTakingVerbs = std::to_array<std::string_view>(
    {"start", "starts", "starting", "begin", "continue", "continuing", "double", "add"});
// Asking an amount: "how much", "how many", "too much", "the most", "max".
constexpr std::string_view kHow = "how";
constexpr auto kAmountAfterHow = join_word_lists(word_classes::kMuchOrMany, std::to_array<std::string_view>({"often"}));
constexpr std::string_view kToo = "too";
constexpr auto kAmountWords = std::to_array<std::string_view>(
    {"max", "maximum", "dose", "doses", "dosage", "limit", "overdose", "amount"});
// "the most", not "most nights".
constexpr std::string_view kMost = "most";
using function_words::kThe;
// Who else the question is about, when only a pronoun names them.
using word_classes::kOtherPeoplePronouns;

constexpr auto kThingPronouns = std::to_array<std::string_view>({"they", "them", "their", "theirs"});
constexpr auto kClauseJoiners = std::to_array<std::string_view>({"or", "but"});
// After these a word is a verb only for a condition, which no person names: "does it ruin".
constexpr std::string_view kIt = "it";
// A tag that asks whether doing it is wise: "bad idea?", "good idea?".
constexpr std::string_view kIdea = "idea";
// "..., yes or no": the asker wants one answer or the other, as "ok?" asks.
constexpr std::string_view kYes = "yes";
constexpr std::string_view kNo = "no";
constexpr auto kIdeaJudgements = std::to_array<std::string_view>({"good", "bad"});
// "is x ok", "are these safe": a copula (kCopulas) and a word of leave a short name after it.
constexpr std::size_t kLongestLeaveSubject = 3;
// What may stand between the things a question of names alone joins: "turmeric and warfarin?",
// "echinacea tincture on methotrexate?"; "with" joins a dish to what is in it ("rice with
// turmeric").
constexpr auto kNameJoiners = std::to_array<std::string_view>({"and", "plus", "on"});

bool is_leave_word(std::string_view token) { return token == kSafe || in_word_list(token, kAllRightWords); }

bool starts_with_digit(std::string_view token) {
  return !token.empty() && std::isdigit(static_cast<unsigned char>(token.front())) != 0;
}

bool names_other_people(std::span<const std::string> tokens, const QuestionFrame& frame,
                        std::span<const ShapedPhrase> phrases) {
  if (has_word_from(tokens, kOtherPeoplePronouns)) return true;
  // "they" and "them" name things as often as people: "what foods have iron in them".
  const bool someone_named = std::any_of(frame.people.begin(), frame.people.end(), [tokens](TokenRange range) {
    return range.end != range.begin + 1 || range.begin >= tokens.size() || !in_word_list(tokens[range.begin], kThingPronouns);
  });
  if (someone_named) return true;
  // Right after "i" or "to" a word is a verb, whatever else it names: "what can i cook".
  return std::any_of(phrases.begin(), phrases.end(), [tokens](const ShapedPhrase& phrase) {
    const std::size_t at = phrase.range.begin;
    const bool verb_place = at_verb_place(tokens, at);
    return phrase.kind == PhraseKind::Person && !verb_place;
  });
}

// A clock time: a number with "am" or "pm" ("3am", "10 pm"), or an hour after a word of when
// that ends its phrase ("awake till 4", "up at 2 in the morning"); not "at 70 years old", nor,
// failing closed, "at 9 years old" or "start at 20 mg".
constexpr int kHoursOfClock = 24;
constexpr auto kClockHalves = std::to_array<std::string_view>({"am", "pm"});
constexpr auto kClockLeads = std::to_array<std::string_view>({"at", "till", "until", "til", "by", "around", "past"});

bool hour_of_clock(std::string_view digits) {
  int hour = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), hour);
  return error == std::errc() && end == digits.data() + digits.size() && hour <= kHoursOfClock;
}

bool is_time_of_day(std::span<const std::string> tokens, std::size_t i) {
  const std::string_view token = tokens[i];
  if (!starts_with_digit(token)) return false;
  const std::size_t digits = token.find_first_not_of("0123456789");
  if (digits != std::string_view::npos) return in_word_list(token.substr(digits), kClockHalves);
  return (i + 1 < tokens.size() && in_word_list(tokens[i + 1], kClockHalves)) ||
         (i > 0 && in_word_list(tokens[i - 1], kClockLeads) && hour_of_clock(token) &&
          (i + 1 == tokens.size() || is_stopword(tokens[i + 1])));
}

bool in_range(TokenRange range, std::size_t at) { return at >= range.begin && at < range.end; }

// How many of the question's phrases name a thing taken, a medicine, or a thing of no known kind.
struct TakenKinds {
  std::size_t taken = 0;
  std::size_t medicine = 0;
  std::size_t unknown = 0;
};

// Something taken that the trouble told came from is none asked about ("from coffee").
TakenKinds count_taken_kinds(const QuestionFrame& frame, std::span<const ShapedPhrase> phrases) {
  TakenKinds kinds;
  for (const ShapedPhrase& phrase : phrases) {
    if (told_as_cause(frame, phrase.kind, phrase.range.begin)) continue;
    kinds.taken += phrase.kind == PhraseKind::Taken ? 1 : 0;
    kinds.medicine += phrase.kind == PhraseKind::Medicine ? 1 : 0;
    kinds.unknown += phrase.kind == PhraseKind::Unknown ? 1 : 0;
  }
  return kinds;
}

// A question of names alone, joined with "and", "plus" or "on", with no function word or verb ("blood thinners and
// turmeric?"), that names something taken beside what may be a medicine, or a medicine beside
// what may be taken, asks whether the two go together; beside another thing taken ("ginger and
// honey?") it asks nothing of risks.
bool joins_taken_to_what_may_be_medicine(std::span<const std::string> tokens, std::span<const ShapedPhrase> phrases,
                                         const TakenKinds& kinds) {
  if (phrases.size() < 2) return false;
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    const bool named = std::any_of(phrases.begin(), phrases.end(),
                                   [at](const ShapedPhrase& phrase) { return in_range(phrase.range, at); });
    if (named || in_word_list(tokens[at], kNameJoiners)) continue;
    // A word of no phrase may be a name the frame took for a verb ("pills" in "garlic pills +
    // blood thinners"); a function word or a word that asks makes a sentence, not names alone.
    if (is_stopword(tokens[at]) || in_word_list(tokens[at], kJoiningWords) ||
        in_word_list(tokens[at], word_classes::kQuestionWords) || in_word_list(tokens[at], word_classes::kAskingAuxiliaries))
      return false;
  }
  // A medicine beside a thing of no known kind is as unsure: "echinacea tincture on methotrexate?".
  return (kinds.taken > 0 && kinds.medicine + kinds.unknown > 0) || (kinds.medicine > 0 && kinds.unknown > 0);
}

// What a remedy is for: a phrase in a complement after a word of help ("good for nausea"), and
// outside a yes/no question what goes with a condition ("what tea goes with a cold").
bool asked_as_purpose(const QuestionFrame& frame, const ShapedPhrase& phrase) {
  return std::any_of(frame.complements.begin(), frame.complements.end(), [&](const FrameComplement& c) {
    const bool purpose = c.after_help || c.preposition == function_words::kFor ||
                         (!frame.yes_no && c.preposition == function_words::kWith);
    return purpose && in_range(c.phrase, phrase.range.begin);
  });
}

// A state the question is put in: whatever stands after a word of state or time ("while
// breastfeeding", "before surgery", "after running") but a time, a meal, a place, a journey or an
// occasion, which the modules tell apart; and a condition named beside something taken that is
// not what it is taken for ("can pregnant women eat garlic").
bool is_around_kind(PhraseKind kind) {
  return kind == PhraseKind::Time || kind == PhraseKind::Meal || kind == PhraseKind::Place ||
         kind == PhraseKind::Journey || kind == PhraseKind::Occasion;
}

bool names_state(std::span<const std::string> tokens, const QuestionFrame& frame, std::span<const ShapedPhrase> phrases,
                 bool names_taken) {
  const auto was_had = [&](const ShapedPhrase& phrase) {
    return phrase.kind == PhraseKind::Taken && frame.is_had_token(phrase.range.begin);
  };
  for (const FrameComplement& complement : frame.complements) {
    if (!is_state_complement(complement)) continue;
    // A thing taken that was had is a meal too: "bloated after beans".
    const bool around = std::any_of(phrases.begin(), phrases.end(), [&](const ShapedPhrase& phrase) {
      return in_range(complement.phrase, phrase.range.begin) && (is_around_kind(phrase.kind) || was_had(phrase));
    });
    if (!around) return true;
  }
  // A condition beside something taken other than what it came after.
  const bool taken_beyond_meals =
      names_taken && std::any_of(phrases.begin(), phrases.end(), [&](const ShapedPhrase& phrase) {
        return (phrase.kind == PhraseKind::Taken || phrase.kind == PhraseKind::Medicine) && !was_had(phrase);
      });
  return taken_beyond_meals && std::any_of(phrases.begin(), phrases.end(), [&](const ShapedPhrase& phrase) {
           const std::size_t at = phrase.range.begin;
           const bool verb = at_verb_place(tokens, at) || (at > 0 && at <= tokens.size() && tokens[at - 1] == kIt);
           return phrase.kind == PhraseKind::Condition && !phrase.qualifies_taken && !asked_as_purpose(frame, phrase) &&
                  !verb;
         });
}

}  // namespace

bool ends_with_leave_tag(std::span<const std::string> tokens) {
  if (tokens.empty()) return false;
  if (is_leave_word(tokens.back())) return true;
  // "..., bad idea?", "good idea?".
  if (tokens.size() >= 2 && tokens.back() == kIdea && in_word_list(tokens[tokens.size() - 2], kIdeaJudgements))
    return true;
  // "..., yes or no", "yes/no".
  if (tokens.size() >= 2 && tokens.back() == kNo &&
      (tokens[tokens.size() - 2] == kYes ||
       (tokens.size() >= 3 && tokens[tokens.size() - 2] == function_words::kOr && tokens[tokens.size() - 3] == kYes)))
    return true;
  // A clause that asks leave after what the asker tells first: "having a tooth pulled tomorrow,
  // is turmeric ok the night before", "are garlic capsules a bad idea for me".
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!in_word_list(tokens[i], kCopulas)) continue;
    for (std::size_t at = i + 1; at < tokens.size() && at <= i + kLongestLeaveSubject + 1; ++at) {
      if (is_leave_word(tokens[at])) return true;
      if (at + 1 < tokens.size() && in_word_list(tokens[at], kIdeaJudgements) && tokens[at + 1] == kIdea) return true;
    }
  }
  // A tag that ends a clause: "is peppermint ok or will it ...", "safe or not".
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (is_leave_word(tokens[i]) && in_word_list(tokens[i + 1], kClauseJoiners)) return true;
  }
  return false;
}

bool names_amount(std::span<const std::string> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    // "wake at 3am", "awake till 4": a time of day is no amount.
    if (is_time_of_day(tokens, i)) continue;
    // "2000mg", "10yo": a number with its unit in one token.
    if (starts_with_digit(token) && !is_number(token)) return true;
    if (is_number(token) && i + 1 < tokens.size() && !is_number(tokens[i + 1])) return true;
    if (in_word_list(token, kAmountWords) || (token == kMost && i > 0 && tokens[i - 1] == kThe)) return true;
    if (i + 1 < tokens.size() && token == kHow && in_word_list(tokens[i + 1], kAmountAfterHow)) return true;
    if (i + 1 < tokens.size() && token == kToo && in_word_list(tokens[i + 1], word_classes::kMuchOrMany)) return true;
  }
  return false;
}

RiskShape read_risk_shape(std::span<const std::string> tokens, const QuestionFrame& frame,
                          std::span<const ShapedPhrase> phrases) {
  // What is taken: a thing taken or a medicine; and what may be, a thing of no known kind as well,
  // which a yes/no question or a tag about it asks about as if it were.
  const TakenKinds kinds = count_taken_kinds(frame, phrases);
  const bool names_taken = kinds.taken + kinds.medicine > 0;
  const bool may_name_taken = names_taken || kinds.unknown > 0;
  // "ok?" at the end, or "ok", "alright", "safe" anywhere in a yes/no question: "is zinc alright
  // on an empty stomach".
  const bool tag = ends_with_leave_tag(tokens) ||
                   (frame.yes_no && std::any_of(tokens.begin(), tokens.end(),
                                                [](const std::string& token) { return is_leave_word(token); }));
  const bool taking = std::any_of(tokens.begin(), tokens.end(), [](const std::string& token) {
    return is_verb_about_taking(token) || in_word_list(token, kMoreTakingVerbs);
  });
  const bool amount = names_amount(tokens);
  const bool people = names_other_people(tokens, frame, phrases);
  const bool state = names_state(tokens, frame, phrases, names_taken);

  // A yes/no question about a thing taken and a medicine, or any that takes one beside the other,
  // asks whether they go together: "will zinc make my birth control pill less effective?", "got
  // prescribed warfarin, i take curcumin".
  const bool taken_beside_medicine = (frame.yes_no || taking) && kinds.taken > 0 && kinds.medicine > 0;

  RiskShape shape;
  shape.asks_risk = ((tag || (frame.yes_no && taking)) && may_name_taken) || taken_beside_medicine ||
                    joins_taken_to_what_may_be_medicine(tokens, phrases, kinds) ||
                    ((amount || people || state) && taking && names_taken) ||
                    ((amount || people || state) && frame.yes_no && may_name_taken);
  shape.withholds_products = shape.asks_risk || tag || amount || people || state || (frame.yes_no && taking);
  return shape;
}

}  // namespace tolvaran
