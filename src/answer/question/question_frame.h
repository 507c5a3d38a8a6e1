#pragma once
// The frame of a question: how it opens, the people around it (who takes or is given something
// besides the asker), its verb of taking, and its complements by their preposition. Read once
// from the tokens with function words only; what the phrases in it are comes from the modules
// (phrase_kind.h), and what the question asks (risks, a remedy) from both (question_reading.h).
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/question/subject_phrases.h"

namespace tolvaran {

// A phrase after a preposition, after "and", or after a verb of taking: "with [his heart pills]",
// "during [pregnancy]", "for [cramps]", "garlic and [my medication]", "I take [an aspirin]".
inline constexpr std::string_view kTakenObject = "";

struct FrameComplement {
  // One of the frame's prepositions, or "and" (static storage); kTakenObject for what a verb of
  // taking acts on.
  std::string_view preposition;
  std::size_t at = 0;            // the preposition's or the verb's token
  TokenRange phrase;             // determiners and possessives before it left out; never empty
  // The preposition follows a verb of taking or of acting together ("take x with y", "mess with
  // y") rather than a word of help ("help with y", "good for y").
  bool after_taking = false;
  bool after_help = false;
  // It follows a verb of doing that is no verb of taking ("how do i brew tea with [a french
  // press]", "how to peel garlic with [two bowls]"): what follows is what the doing is done with.
  bool after_doing = false;
};

struct QuestionFrame {
  // The question opens with an auxiliary or a copula ("can", "is", "does"), or such a clause
  // follows a statement ("my kid has a cold, can he take zinc"): a yes/no question.
  bool yes_no = false;
  // The question is a statement with a tag that asks whether it holds ("..., right?"); the tag
  // names nothing asked about.
  bool confirm_tag = false;
  // A yes/no question that offers alternatives ("is garlic a herb or a vegetable"): it asks which,
  // and no yes or no answers it.
  bool offers_alternatives = false;
  // Who takes, is given or has something, other than the asker: "my mum", "kids", "my 6 year
  // old", "he". Never a subject of the question.
  std::vector<TokenRange> people;
  // The first verb of taking ("take", "have", "drink", "give"), by token index.
  std::optional<std::size_t> taking_verb;
  // Someone asks whether it may be taken: a yes/no question whose verb of taking has a person,
  // "to" or "be" before it ("can kids have x", "should I take x", "is x ok to take").
  bool asks_permission = false;
  // "is it ok to take x", "is x fine to take": leave to take asked in so many words.
  bool asks_leave = false;
  // Taking refused or stopped: "who should not take x", "stop taking x before surgery", "stop my
  // garlic supplements".
  bool refuses_taking = false;
  // The question asks about an upper amount: "too much", "the most x you can take", "max dose".
  bool asks_upper_amount = false;
  // Of those, it asks what the limit is ("the most x you can take", "max dose"), not what too
  // much does.
  bool asks_limit = false;
  // A word of risk stands in the question ("safe", "side effects", "interact", "avoid x"), which
  // is no dictionary question ("what does contraindicated mean").
  bool names_risk = false;
  // The only word of risk is a verb of mixing in a question that opens with a question word
  // ("what do you mix vinegar with"): a risk beside a medicine or what may be one, not among
  // foods.
  bool risk_by_mixing_only = false;
  std::vector<FrameComplement> complements;
  // What the question leaves out ("without pills"): never a subject.
  std::vector<TokenRange> left_out;
  // What the asker says they cannot do ("i can't sleep", "why can't i sleep at night", "when you
  // cannot fall asleep", "cant get to sleep") or do only badly ("i sleep badly", "poor sleep"):
  // the verb and the words after it up to the next function word. Empty when the question says
  // no such thing.
  TokenRange cannot_do;
  // Per token: part of a person phrase or a personal pronoun.
  std::vector<bool> person_tokens;
  // Per token: a verb that only says that a doing goes on, starts or stops, before the doing
  // ("keeps throwing up", "cant stop coughing"): nothing asked about.
  std::vector<bool> framing_verb_tokens;

  bool is_person_token(std::size_t i) const { return i < person_tokens.size() && person_tokens[i]; }
  // Per token, whether it stands in what was had before a trouble came: the phrase after "after"
  // ("after beans"), or what a verb of taking right after "after" takes ("after eating bread").
  std::vector<bool> had_tokens;
  bool is_had_token(std::size_t i) const { return i < had_tokens.size() && had_tokens[i]; }
  bool is_framing_verb_token(std::size_t i) const { return i < framing_verb_tokens.size() && framing_verb_tokens[i]; }
};

// Whether the words of a token range name a kind of thing, as the modules file them: a person
// ("son", "daughter"), a condition ("cough").
using NamesKind = std::function<bool(TokenRange)>;

// `names` are the token ranges of the names that modules hold (entity matches): a phrase that
// starts at one of them runs to its end ("blood thinner", "morning sickness"). `names_person`,
// when given, says whether a possessive phrase in no taker's place names someone ("my son keeps
// throwing up", "safe for my daughter"), which "my stomach" does not. `names_condition`, when
// given, says whether what a word of stopping stops is a condition ("how to stop a cough"),
// which is no taking stopped ("stop my garlic supplements"). `names_time`, when given, says
// whether a word before "old" is a unit of time: "my 6 year old" names someone by age.
QuestionFrame read_question_frame(std::span<const std::string> tokens, std::span<const TokenRange> names,
                                  const NamesKind& names_person = {}, const NamesKind& names_condition = {},
                                  const NamesKind& names_time = {});

// Whether the token is a verb of taking something in or giving it ("take", "drank", "give").
bool is_taking_verb(std::string_view token);

// Whether the token at `at` stands where a verb does: right after "i", "you", "we" or "to" ("what
// can i cook", "how to peel").
bool at_verb_place(std::span<const std::string> tokens, std::size_t at);

// Whether the token is a determiner ("a", "the", "my", "some") or a form of "be".
bool is_determiner(std::string_view token);

// Whether a statement ends with a tag that asks whether it holds: "turmeric helps inflammation,
// right?", "zinc shortens a cold, correct?". Not a question that opens with a question word.
bool ends_with_confirm_tag(std::span<const std::string> tokens);

// Whether a noun of quantity and "of" stand at `at`: "lots of", "plenty of", "a bit of".
bool is_quantity_of(std::span<const std::string> tokens, std::size_t at);

// Whether the one word at `at` only says something of the words beside it and names nothing
// asked about: a noun of quantity that says how much of what follows it ("a bit queasy", "a lot
// better"), or a verb's particle ("my toes cramp up").
bool qualifies_only(std::span<const std::string> tokens, std::size_t at);
bool is_be_form(std::string_view token);

// Whether the token is a verb that says a doing goes on, starts or stops ("keep", "start", "quit").
bool is_aspect_verb(std::string_view token);

// A verb of taking or giving, of taking together ("mix", "interact"), or of stopping or avoiding
// taking.
bool is_verb_about_taking(std::string_view token);

}  // namespace tolvaran
