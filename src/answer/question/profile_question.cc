#include "src/answer/question/profile_question.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/answer/entities/caution_links.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/entity_matching.h"
#include "src/answer/entities/held_links.h"
#include "src/answer/entities/held_targets.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/entities/other_word_senses.h"
#include "src/answer/entities/phrase_kind.h"
#include "src/answer/question/aspect_phrase.h"
#include "src/answer/words/amount_words.h"
#include "src/answer/question/compared_sides.h"
#include "src/answer/question/contents_question.h"
#include "src/answer/question/derived_forms.h"
#include "src/answer/words/function_words.h"
#include "src/answer/question/intent_rules.h"
#include "src/answer/question/leftover_phrases.h"
#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/question/question_frame_words.h"
#include "src/answer/words/word_forms.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/entities/reworded_phrases.h"
#include "src/answer/entities/split_compounds.h"
#include "src/answer/entities/troubled_sites.h"
#include "src/answer/words/sense_names.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/question/relation_phrase.h"
#include "src/answer/question/remedy_flag.h"
#include "src/answer/question/risk_frame.h"
#include "src/answer/question/risk_shape.h"
#include "src/answer/question/risk_wording.h"
#include "src/answer/question/searched_words.h"
#include "src/answer/question/subject_phrases.h"
#include "src/answer/words/word_list_tests.h"
#include "src/answer/facts/other_word_relations.h"
#include "src/modules/tokenizer.h"
#include "src/answer/words/word_classes.h"

namespace tolvaran {
namespace {

constexpr std::string_view kPluralCopula = "are";
constexpr std::string_view kPluralAuxiliary = "do";
constexpr auto kKindOpeners = std::to_array<std::string_view>({"what", "which"});
constexpr auto kKindWords = std::to_array<std::string_view>({"kind", "kinds", "type", "types", "sort", "sorts"});
using function_words::kOf;
using function_words::kOr;
using word_classes::kComparingWords;
// The relation words that a bare copula stands for in "are bats mammals".
constexpr std::string_view kCopularRelationWords = "is a";

TokenRange match_range(const EntityMatch& match) {
  return {static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.start + match.length)};
}

// Whether a match that holds a word joining two names is one name of what a remedy fact speaks
// of: "tossing and turning" is one trouble. Other such names are two things named together, as
// "salt and pepper" is read.
bool names_whole(const KnowledgeBase& base, std::span<const std::string> tokens, TokenRange range) {
  const auto words = tokens.subspan(range.begin, range.end - range.begin);
  return has_word_from(words, kSeparators) && is_spoken_of_by_remedy_facts(base, join_tokens(words));
}

// A word in -ing that no module names, left over as content, is the doing of its plain verb where
// a module names that: "hamstring cramping every time i sprint" asks about the cramp. After a word
// of state or time it stays the state the question is put in ("while breastfeeding").
void read_unknown_doings(const KnowledgeBase& base, const QuestionFrame& frame, std::vector<QuestionPhrase>& phrases) {
  for (QuestionPhrase& phrase : phrases) {
    if (phrase.is_subject || phrase.words.size() != 1 || phrase.weight < kContentWordWeight ||
        in_complement_where(frame, phrase.position, is_state_complement))
      continue;
    const std::string& word = phrase.words.front();
    if (!word.ends_with(function_words::kGerundEnding) || !find_phrase_entities(base, word).empty()) continue;
    for (std::string& plain : add_plain_verb_forms(word)) {
      if (find_phrase_entities(base, plain).empty()) continue;
      phrase.words = {std::move(plain)};
      phrase.is_subject = true;
      phrase.weight = kSubjectPhraseWeight;
      break;
    }
  }
}

// A plural subject ("mammals") is asked by the singular that names its entity ("mammal"): the
// word that the entity's facts carry. After "are" that opens a question, every subject is a
// plural ("are bats mammals"); after an opening "do", the first one is ("do bats sleep upside
// down", where "bats" alone would be the word for crazy).
void singularise_subjects(const KnowledgeBase& base, std::span<const std::string> tokens,
                          std::vector<QuestionPhrase>& phrases) {
  const bool plural_subjects = !tokens.empty() && tokens.front() == kPluralCopula;
  const bool plural_first = !tokens.empty() && tokens.front() == kPluralAuxiliary;
  const QuestionPhrase* first = nullptr;
  for (const QuestionPhrase& phrase : phrases) {
    if (phrase.is_subject && (first == nullptr || phrase.position < first->position)) first = &phrase;
  }
  for (QuestionPhrase& phrase : phrases) {
    if (!phrase.is_subject || phrase.words.empty()) continue;
    const bool plural = plural_subjects || (plural_first && &phrase == first);
    std::optional<std::string> singular = find_singular_reading(base, join_tokens(phrase.words), plural);
    if (!singular) continue;
    const std::size_t space = singular->rfind(' ');
    phrase.words.back() = singular->substr(space == std::string::npos ? 0 : space + 1);
    phrase.noun = true;  // a plural names things: "are bears dangerous" asks about the animal
  }
}

constexpr std::string_view kTroubleWord = "trouble";
// "keeps waking up": a doing that goes on.
constexpr auto kKeepingVerbs = std::to_array<std::string_view>({"keep", "keeps", "keeping"});
// Senses of a doing, and facts of each, read for the doings filed as its opposite.
constexpr std::size_t kOppositeSensesRead = 8;
constexpr std::size_t kOppositeFactsRead = 64;
constexpr std::string_view kAny = "any";

bool in_token_range(TokenRange range, const QuestionPhrase& phrase) {
  return phrase.is_subject && phrase.position >= range.begin && phrase.position < range.end;
}

// The subject phrases within `range` become one, asked by the name of the trouble's entity.
void read_as_trouble(const KnowledgeBase& base, TokenRange range, std::vector<EntityRef> refs,
                     std::vector<QuestionPhrase>& phrases) {
  const ModuleFile* module = base.module_at(refs.front().module_index);
  std::vector<std::string> name =
      tokenize(without_qualifier(module != nullptr ? read_entity_name(*module, refs.front().entity_id) : ""));
  const auto first = std::find_if(phrases.begin(), phrases.end(),
                                  [range](const QuestionPhrase& p) { return in_token_range(range, p); });
  if (name.empty() || first == phrases.end()) return;
  QuestionPhrase trouble = std::move(*first);
  trouble.words = std::move(name);
  trouble.alternatives.clear();
  trouble.position = range.begin;
  trouble.entities = std::move(refs);
  trouble.sense_fixed = true;
  std::erase_if(phrases, [range](const QuestionPhrase& p) { return in_token_range(range, p); });
  phrases.push_back(std::move(trouble));
}

// Whether a module holds trouble with one of the doing's gerund forms ("trouble sleeping"); if so,
// the subject phrases within `range` are read as that trouble.
bool read_trouble_with(const KnowledgeBase& base, TokenRange range, std::string_view doing,
                       std::vector<QuestionPhrase>& phrases) {
  std::vector<std::string> forms = add_gerund_forms(doing);
  // A doing named in -ing already: "sleeping badly".
  if (doing.ends_with(function_words::kGerundEnding)) forms.insert(forms.begin(), std::string(doing));
  for (const std::string& form : forms) {
    std::vector<EntityRef> refs = find_phrase_entities(base, std::string(kTroubleWord) + " " + form, false);
    if (refs.empty()) continue;
    read_as_trouble(base, range, std::move(refs), phrases);
    return true;
  }
  return false;
}

// The same for a state one of the words reaches, held by the verb it comes from: "fall asleep" is
// trouble sleeping.
bool read_trouble_by_derived_forms(const KnowledgeBase& base, TokenRange range, std::span<const std::string> words,
                                   std::vector<QuestionPhrase>& phrases) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    const auto derived = derived_forms(word);
    return std::any_of(derived.begin(), derived.end(),
                       [&](std::string_view form) { return read_trouble_with(base, range, form, phrases); });
  });
}

// What someone cannot do names the trouble they have, as the modules hold it: "i can't sleep"
// and "my son cant sleep" ask about what they file as "trouble sleeping" (insomnia). The subject of those
// words is then asked by that entity's own name; where no module holds the trouble, nothing
// changes.
void read_what_someone_cannot_do(const KnowledgeBase& base, std::span<const std::string> tokens,
                               const QuestionFrame& frame, std::vector<QuestionPhrase>& phrases) {
  const TokenRange range = frame.cannot_do;
  if (std::none_of(phrases.begin(), phrases.end(), [range](const QuestionPhrase& p) { return in_token_range(range, p); }))
    return;
  // The longest doing the modules hold a trouble with: "sleep at night" is held as sleeping.
  for (std::size_t end = range.end; end > range.begin; --end) {
    if (read_trouble_with(base, range, join_tokens(tokens.subspan(range.begin, end - range.begin)), phrases)) return;
  }
  const auto doing = tokens.subspan(range.begin, std::min(range.end, tokens.size()) - range.begin);
  if (read_trouble_by_derived_forms(base, range, doing, phrases)) return;
  // A doing the dictionary files under another word: "drop off" is another word for "fall asleep".
  for (std::size_t end = range.end; end > range.begin; --end) {
    for (const EntityRef& ref : find_senses_by_other_words(base, tokens.subspan(range.begin, end - range.begin))) {
      const ModuleFile* module = base.module_at(ref.module_index);
      if (module == nullptr) continue;
      const std::string name(without_qualifier(read_entity_name(*module, ref.entity_id)));
      if (read_trouble_with(base, range, name, phrases) ||
          read_trouble_by_derived_forms(base, range, tokenize(name), phrases))
        return;
    }
  }
}

// What help is asked for, where it is a doing the modules hold a trouble with: "what can i take
// to stay asleep", "tips for getting to sleep quicker" ask about trouble sleeping. The doing runs
// from the word after "to" or "for" that follows a verb of taking, a word of help or a word for
// advice, up to the next word that ends a phrase.
void read_what_help_is_for(const KnowledgeBase& base, std::span<const std::string> tokens,
                           std::vector<QuestionPhrase>& phrases) {
  for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
    const bool purpose = tokens[i] == function_words::kTo || tokens[i] == function_words::kFor;
    if (!purpose || !(is_taking_verb(tokens[i - 1]) || in_word_list(tokens[i - 1], kHelpWords) ||
                      in_word_list(tokens[i - 1], word_classes::kRemedyNouns) ||
                      in_word_list(tokens[i - 1], word_classes::kAdviceNouns)))
      continue;
    std::size_t end = i + 1;
    while (end < tokens.size() && (!is_stopword(tokens[end]) || tokens[end] == function_words::kTo)) ++end;
    const TokenRange range{i + 1, end};
    const auto in_range = [range](const QuestionPhrase& p) { return in_token_range(range, p); };
    if (std::none_of(phrases.begin(), phrases.end(), in_range)) continue;
    for (std::size_t w = range.begin; w < range.end; ++w) {
      if (is_stopword(tokens[w])) continue;
      if (read_trouble_with(base, range, tokens[w], phrases) ||
          read_trouble_by_derived_forms(base, range, tokens.subspan(w, 1), phrases))
        return;
    }
  }
}

// The doings a module files as the opposite of `doing`, in any of its senses: "wake up" is the
// opposite of "fall asleep".
std::vector<std::string> opposite_doings(const KnowledgeBase& base, const std::string& doing) {
  std::vector<EntityRef> refs = find_phrase_entities(base, doing, false);
  for (const EntityRef& ref : find_other_senses(base, doing, kOppositeSensesRead)) refs.push_back(ref);
  std::vector<std::string> opposites;
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    for (const EntityFact& fact : read_entity_facts(*module, ref.entity_id, kOppositeFactsRead, 0)) {
      if (is_opposite_relation(relation_name_at(*module, fact.relation_index)))
        opposites.emplace_back(without_qualifier(read_entity_name(*module, fact.other_id)));
    }
  }
  return opposites;
}

// What someone keeps doing, where a module files it as the opposite of a doing the modules hold a
// trouble with: "i keep waking up in the night" is trouble sleeping.
void read_what_someone_keeps_doing(const KnowledgeBase& base, std::span<const std::string> tokens,
                                   const QuestionFrame& frame, std::vector<QuestionPhrase>& phrases) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!frame.is_framing_verb_token(i) || !in_word_list(tokens[i], kKeepingVerbs) ||
        !tokens[i + 1].ends_with(function_words::kGerundEnding))
      continue;
    const std::size_t end = i + 2 < tokens.size() && in_word_list(tokens[i + 2], kVerbParticles) ? i + 3 : i + 2;
    const TokenRange range{i + 1, end};
    if (std::none_of(phrases.begin(), phrases.end(), [range](const QuestionPhrase& p) { return in_token_range(range, p); }))
      continue;
    std::vector<std::string> doings = add_verb_forms(join_tokens(tokens.subspan(i + 1, end - i - 1)));
    for (std::string& plain : add_plain_verb_forms(tokens[i + 1])) doings.push_back(std::move(plain));
    for (const std::string& doing : doings) {
      for (const std::string& opposite : opposite_doings(base, doing)) {
        if (read_trouble_with(base, range, opposite, phrases) ||
            read_trouble_by_derived_forms(base, range, tokenize(opposite), phrases))
          return;
      }
    }
  }
}

// "a headache without pills" asks nothing about pills.
void leave_out_what_is_left_out(const QuestionFrame& frame, std::vector<QuestionPhrase>& phrases) {
  std::erase_if(phrases, [&frame](const QuestionPhrase& phrase) {
    return std::any_of(frame.left_out.begin(), frame.left_out.end(),
                       [&phrase](TokenRange range) { return in_token_range(range, phrase); });
  });
}

// A subject that a remedy module files as a longer name of what it speaks of ("ginger root" for
// ginger), or as another name of a thing taken ("curcuma longa" for turmeric), is asked by the
// name its facts carry: a caution about turmeric names neither. Another name of a condition in
// other words ("upset stomach" for indigestion) keeps the words the question used.
void ask_by_held_name(const KnowledgeBase& base, std::vector<EntityRef> refs, QuestionPhrase& phrase) {
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  for (const EntityRef& ref : refs) {
    const std::optional<std::string_view> held = targets->held_name(ref.module_index, ref.entity_id);
    if (!held) continue;
    std::vector<std::string> name = tokenize(*held);
    if (name.empty() || name == phrase.words) continue;
    const bool longer_name =
        name.size() < phrase.words.size() && std::equal(name.begin(), name.end(), phrase.words.begin());
    if (!longer_name && find_phrase_kind(base, phrase.words) != PhraseKind::Taken) continue;
    phrase.words = std::move(name);
    phrase.entities = std::move(refs);
    phrase.sense_fixed = true;
    return;
  }
}

// A subject whose words the modules hold only in another wording ("throwing up" for "throw up",
// "japans capital" for "capital of japan"), or that describes what it names ("capital of
// spain" for Madrid), is asked by its entity's own name, a qualifier in parentheses aside
// ("vomit" of "vomit (excrete)", "Tokyo"): the words that the entity's facts carry, the same for
// every later stage. Its entities stay the ones its words named: the name alone may name others.
void read_subjects_as_held(const KnowledgeBase& base, std::vector<QuestionPhrase>& phrases) {
  for (QuestionPhrase& phrase : phrases) {
    if (!phrase.is_subject || phrase.words.size() < 2) continue;
    PhraseReading reading = read_phrase_entities(base, join_tokens(phrase.words), phrase.noun);
    if (reading.refs.empty()) continue;
    if (!reading.reworded && !is_owned_phrase(phrase.words)) {
      ask_by_held_name(base, std::move(reading.refs), phrase);
      continue;
    }
    const ModuleFile* module = base.module_at(reading.refs.front().module_index);
    const std::string entity_name = module != nullptr ? read_entity_name(*module, reading.refs.front().entity_id) : "";
    if (!reading.reworded && names_sense_of(entity_name, join_tokens(phrase.words))) continue;
    std::vector<std::string> name = tokenize(without_qualifier(entity_name));
    phrase.words = name.empty() ? tokenize(reading.text) : std::move(name);
    phrase.entities = std::move(reading.refs);
    phrase.sense_fixed = true;
  }
}

// Whether the words, or their singular, are a name a remedy module gives a condition its benefit
// facts act on ("leg cramps", "cold").
bool names_held_condition(const KnowledgeBase& base, std::span<const std::string> words) {
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  std::vector<std::string> names = add_word_forms(join_tokens(words));
  names.push_back(join_tokens(words));
  const auto& held = targets->condition_names();
  return std::any_of(names.begin(), names.end(), [&held](const std::string& name) {
    return std::any_of(held.begin(), held.end(), [&name](const auto& named) { return named.name == name; });
  });
}

// A trouble told by the part of the body it is felt in ("my knees ache", "my gut hurts") names
// the condition a remedy module names by that part, where the question names no such condition
// itself: the part is asked by the condition's name, and the complaint about it weighs little.
void read_troubled_site(const KnowledgeBase& base, std::span<const std::string> tokens,
                        std::vector<QuestionPhrase>& phrases) {
  if (std::any_of(phrases.begin(), phrases.end(), [&base](const QuestionPhrase& phrase) {
        return phrase.is_subject && names_held_condition(base, phrase.words);
      }))
    return;
  const std::optional<TroubledSite> found = find_troubled_site(base, tokens);
  if (!found) return;
  const auto covers = [](const QuestionPhrase& phrase, std::size_t token) {
    return token >= phrase.position && token < phrase.position + phrase.words.size();
  };
  std::vector<QuestionPhrase> own_words;
  bool asked = false;
  for (QuestionPhrase& phrase : phrases) {
    const bool site = covers(phrase, found->site);
    if (!site && !covers(phrase, found->complaint)) continue;
    if (site && !asked) {
      own_words.push_back(QuestionPhrase{.words = {tokens[found->site]},
                                         .alternatives = {},
                                         .position = found->site,
                                         .weight = kFillerWordWeight,
                                         .is_subject = false});
      phrase.words = tokenize(found->condition);
      phrase.entities.clear();
      phrase.sense_fixed = false;
      phrase.noun = true;
      phrase.is_subject = true;
      if (phrase.weight < kSubjectPhraseWeight) phrase.weight = kSubjectPhraseWeight;
      asked = true;
      continue;
    }
    phrase.is_subject = false;
    phrase.weight = kFillerWordWeight;
  }
  if (!asked) {
    phrases.push_back(QuestionPhrase{.words = tokenize(found->condition),
                                     .alternatives = {},
                                     .position = found->site,
                                     .weight = kSubjectPhraseWeight,
                                     .is_subject = true,
                                     .noun = true});
  }
  phrases.insert(phrases.end(), own_words.begin(), own_words.end());
}

// What is said of "it" when or if something happens is the weather or the place, not a trouble of
// anyone's: "when it's cold and damp", "if it gets cold", "when its really cold out". What a
// doctor says it is stays the trouble: "the GP says it's dyspepsia".
constexpr auto kSaidOfIt = std::to_array<std::string_view>({"it", "its"});
constexpr auto kWhenOrIf = std::to_array<std::string_view>({"when", "whenever", "if", "once", "as", "till", "until"});
constexpr auto kItsLinks = std::to_array<std::string_view>({"is", "was", "gets", "got", "turns", "goes"});

void set_aside_what_is_said_of_it(std::span<const std::string> tokens, std::vector<QuestionPhrase>& phrases) {
  for (QuestionPhrase& phrase : phrases) {
    if (!phrase.is_subject || phrase.words.size() != 1) continue;
    std::size_t at = std::min<std::size_t>(phrase.position, tokens.size());
    while (at > 0 && in_word_list(tokens[at - 1], word_classes::kDegreeWords)) --at;
    if (at > 0 && in_word_list(tokens[at - 1], kItsLinks)) --at;
    if (at < 2 || !in_word_list(tokens[at - 1], kSaidOfIt) || !in_word_list(tokens[at - 2], kWhenOrIf)) continue;
    phrase.is_subject = false;
    phrase.weight = kFillerWordWeight;
  }
}

// A word no module names that the links take to a held condition tells the trouble ("always
// bloated after my tea": bloat, a part of indigestion), though another phrase was read as what
// the question is about: where no subject names such a condition, it is a subject too.
void read_leftover_troubles(const KnowledgeBase& base, std::vector<QuestionPhrase>& phrases) {
  const auto leftover = [](const QuestionPhrase& phrase) {
    return !phrase.is_subject && phrase.weight == kContentWordWeight && phrase.words.size() == 1;
  };
  // Most questions leave no such word, and walk no links for one.
  if (std::none_of(phrases.begin(), phrases.end(), leftover)) return;
  const auto reaches_condition = [&base](const std::vector<std::string>& words) {
    const std::optional<HeldReach> reach = find_held_by_links(base, words);
    return reach && find_phrase_kind(base, tokenize(reach->name)) == PhraseKind::Condition;
  };
  if (std::any_of(phrases.begin(), phrases.end(), [&](const QuestionPhrase& phrase) {
        return phrase.is_subject && (names_held_condition(base, phrase.words) || reaches_condition(phrase.words));
      }))
    return;
  for (QuestionPhrase& phrase : phrases) {
    if (!leftover(phrase) || !reaches_condition(phrase.words)) continue;
    phrase.is_subject = true;
    phrase.weight = kSubjectPhraseWeight;
  }
}

// The relation name that "is a" stands for in the knowledge base, if any.
std::optional<std::string> copular_relation(const KnowledgeBase& base) {
  const auto relation = base.relation_words.find(std::string(kCopularRelationWords));
  if (relation == base.relation_words.end()) return std::nullopt;
  return relation->second;
}

// "Are bats mammals?" asks what "is a bat a mammal" asks: a copula that opens a question naming
// two subjects and nothing else (no relation words, no other content word, no particular
// intent) stands for the relation that "is a" names, and the first subject is what it asks about.
void read_bare_copula(const KnowledgeBase& base, std::span<const std::string> tokens, QuestionProfile& profile) {
  if (profile.relation_hint || tokens.empty() || !in_word_list(tokens.front(), kCopulas)) return;
  if (profile.intent != QuestionIntent::General) return;
  std::size_t subjects = 0;
  for (const QuestionPhrase& phrase : profile.phrases) {
    if (phrase.is_subject) {
      ++subjects;
    } else if (phrase.weight >= kContentWordWeight) {
      return;
    }
  }
  if (subjects != 2) return;
  if (std::optional<std::string> relation = copular_relation(base)) {
    profile.relation_hint = std::move(relation);
    profile.relation_start = 0;
    profile.copular = true;
  }
}

// "What kind of bird is a penguin?" asks what a penguin is: the phrase after the copula is the
// subject, and the kind named before it only hints at which broader term is meant.
void read_kind_question(const KnowledgeBase& base, std::span<const std::string> tokens, QuestionProfile& profile) {
  if (tokens.size() < 5 || !in_word_list(tokens[0], kKindOpeners) || !in_word_list(tokens[1], kKindWords) ||
      tokens[2] != kOf)
    return;
  std::size_t copula = 3;
  while (copula < tokens.size() && !in_word_list(tokens[copula], kCopulas)) ++copula;
  if (copula == 3 || copula + 1 >= tokens.size()) return;
  bool asked_after_copula = false;
  for (const QuestionPhrase& phrase : profile.phrases) asked_after_copula |= phrase.is_subject && phrase.position > copula;
  if (!asked_after_copula) return;
  for (QuestionPhrase& phrase : profile.phrases) {
    if (!phrase.is_subject || phrase.position > copula) continue;
    phrase.is_subject = false;
    phrase.weight = kContentWordWeight;
    profile.kind_hint.insert(profile.kind_hint.end(), phrase.words.begin(), phrase.words.end());
  }
  if (!profile.relation_hint) {
    profile.relation_hint = copular_relation(base);
    profile.relation_start = copula;
  }
  profile.copular = profile.relation_hint.has_value();
}

// "Another word for small?", "what is a synonym of fast": the other words for the one subject,
// else what it is similar to, read from the subject's side, are the answer, whatever relation
// words frame the request.
void read_synonym_question(const KnowledgeBase& base, std::span<const std::string> tokens, QuestionProfile& profile) {
  if (select_subject_phrases(profile.phrases).size() != 1) return;
  if (!asks_for_other_words(tokens)) return;
  const OtherWordRelations relations = find_other_word_relations(base);
  const std::optional<std::string>& relation = relations.other_word ? relations.other_word : relations.similar;
  if (!relation) return;
  profile.relation_hint = *relation;
  profile.relation_start = tokens.size();  // the subject comes before the relation: "x is similar to"
}

// "Is ginger dangerous?", "is it harmful to take zinc", "can you take too much zinc": in a
// question about risks, a risk word beside a named subject is the aspect asked about, as "safe"
// is, not a second subject. Wording that only asks about risks ("too much", "together") is none
// in any question: elsewhere it says how much or how ("what helps an upset stomach after eating
// too much").
void set_aside_risk_words(QuestionProfile& profile) {
  const bool risks = profile.about_risks;
  const auto is_risk_word = [risks](const QuestionPhrase& phrase) {
    const bool aspect_word = risks && phrase.words.size() == 1 && in_word_list(phrase.words[0], kRiskAspectWords);
    return phrase.is_subject && (aspect_word || is_risk_wording(phrase.words));
  };
  const auto risk_words = std::count_if(profile.phrases.begin(), profile.phrases.end(), is_risk_word);
  if (risk_words == 0 || static_cast<std::size_t>(risk_words) == count_subject_phrases(profile.phrases)) return;
  for (QuestionPhrase& phrase : profile.phrases) {
    if (!is_risk_word(phrase)) continue;
    phrase.is_subject = false;
    phrase.weight = kFillerWordWeight;
  }
}

// The words that ask about risks ("too much", "interact", "together") weigh as the aspect phrase
// does, not as content words that facts should name.
void weigh_risk_wording_as_aspect(std::span<const std::string> tokens, QuestionProfile& profile) {
  if (!profile.about_risks) return;
  for (QuestionPhrase& phrase : profile.phrases) {
    if (phrase.is_subject || phrase.words.size() != 1) continue;
    const std::size_t at = static_cast<std::size_t>(phrase.position);
    const bool in_pair = at + 1 < tokens.size() && is_risk_wording(tokens.subspan(at, 2));
    if (in_pair || is_risk_wording(phrase.words)) phrase.weight = std::min(phrase.weight, kFillerWordWeight);
  }
}

// "flu or cold", "is it a cold or the flu": nothing but "or" and stopwords between the two
// subjects.
bool joined_by_or(std::span<const std::string> tokens, const QuestionPhrase& first, const QuestionPhrase& second) {
  const std::size_t end = first.position + first.words.size();
  if (end >= second.position || second.position > tokens.size()) return false;
  bool has_or = false;
  for (std::size_t i = end; i < second.position; ++i) {
    if (tokens[i] == kOr) {
      has_or = true;
    } else if (!is_stopword(tokens[i])) {
      return false;
    }
  }
  return has_or;
}

// "Is a cold the same as the flu?" compares its subjects; it does not ask whether the first is a
// kind of the second, as the copula that opens it would say.
void drop_copular_reading(QuestionProfile& profile) {
  profile.copular = false;
  profile.kind_hint.clear();
  profile.relation_hint.reset();
  profile.relation_start = 0;
}

// Whether the match names only people around the question ("my mum", "kids", "he").
bool names_people(const QuestionFrame& frame, const EntityMatch& match) {
  const TokenRange range = match_range(match);
  for (std::size_t i = range.begin; i < range.end; ++i) {
    if (!frame.is_person_token(i)) return false;
  }
  return range.begin < range.end;
}

// "a cold coming on", "my stomach is messed up": whether a subject after a determiner ends right
// where the match starts, or a form of "be" stands between them, so that a verb of more than one
// word, held only in its plain form, is what that subject does or undergoes.
bool follows_subject(std::span<const std::string> tokens, std::span<const EntityMatch> matches,
                     std::span<const MatchRole> roles, std::size_t m) {
  std::size_t before = static_cast<std::size_t>(matches[m].start);
  if (before > 0 && before <= tokens.size() && is_be_form(tokens[before - 1])) --before;
  for (std::size_t other = 0; other < matches.size(); ++other) {
    const auto start = static_cast<std::size_t>(matches[other].start);
    if (other != m && roles[other] == MatchRole::Subject && start + matches[other].length == before &&
        start > 0 && start <= tokens.size() && is_determiner(tokens[start - 1]))
      return true;
  }
  return false;
}

// What a remedy is or is for: a thing taken, a medicine, a condition. Any other word right before
// a word that names the help ("home remedy", "natural cure", "natural stuff for") only says what
// kind of help is asked.
bool is_remedy_kind(PhraseKind kind) {
  return kind == PhraseKind::Condition || kind == PhraseKind::Taken || kind == PhraseKind::Medicine;
}

using word_classes::kSomethingPronouns;

bool is_help_noun(std::string_view word) {
  return in_word_list(word, word_classes::kRemedyNouns) || word == function_words::kFor;
}

// The kinds of the phrases one question names, each looked up once: the risk reading and the
// circumstances ask about the same phrases ("warfarin" as a complement and as a subject).
class PhraseKindsOfQuestion {
 public:
  explicit PhraseKindsOfQuestion(const KnowledgeBase& base) : base_(base) {}

  PhraseKind of(std::span<const std::string> words) {
    std::string text = join_tokens(words);
    for (const auto& [seen, kind] : seen_) {
      if (seen == text) return kind;
    }
    const PhraseKind kind = find_phrase_kind(base_, words);
    seen_.emplace_back(std::move(text), kind);
    return kind;
  }

  // Whether a phrase of no kind of its own reaches, by the modules' links, a condition that a
  // remedy or caution fact speaks of ("nerves": nervousness, a kind of anxiety): it names that
  // trouble, not someone or something taken.
  bool reaches_condition(std::span<const std::string> words) {
    return of(words) == PhraseKind::Unknown && reaches_held_condition(words);
  }

  // Whether the modules' links take the phrase, of whatever kind, to such a condition.
  bool reaches_held_condition(std::span<const std::string> words) {
    const std::optional<HeldReach> reach = find_held_by_links(base_, words);
    return reach && is_condition(*reach);
  }

  // Whether what the modules' links reached is a condition.
  bool is_condition(const HeldReach& reach) { return of(tokenize(reach.name)) == PhraseKind::Condition; }

  // Whether the words name a thing taken, by their own sense or another: "tea", "drinks".
  bool names_taken(std::span<const std::string> words) {
    const PhraseKind kind = of(words);
    return kind == PhraseKind::Taken || (kind == PhraseKind::Unknown && may_be_eaten(base_, words));
  }

  // Whether the words name a time or a unit of time: "night", "hours".
  bool names_time(std::span<const std::string> words) {
    return of(words) == PhraseKind::Time || names_unit_of_time(base_, words);
  }

  const KnowledgeBase& base() const { return base_; }

 private:
  const KnowledgeBase& base_;
  std::vector<std::pair<std::string, PhraseKind>> seen_;
};

// Whether the phrase stands in a complement of state or time: "after running", "while pregnant".
bool in_state_complement(const QuestionFrame& frame, const QuestionPhrase& phrase) {
  return in_complement_where(frame, phrase.position, is_state_complement);
}

// The phrases asked about: not those in a complement of state that name no condition, by kind or
// by the modules' links ("after running" in "muscle cramps after running" says when the cramps
// come; "what do you take when you lie awake" asks about being awake), nor something taken that a
// trouble came from ("my insomnia might be from coffee").
std::vector<QuestionPhrase> outside_states(PhraseKindsOfQuestion& kinds_of, const QuestionFrame& frame,
                                           std::span<const QuestionPhrase> phrases) {
  std::vector<QuestionPhrase> outside;
  for (const QuestionPhrase& phrase : phrases) {
    const PhraseKind kind = kinds_of.of(phrase.words);
    const bool state = in_state_complement(frame, phrase) && kind != PhraseKind::Condition &&
                       !kinds_of.reaches_held_condition(phrase.words);
    if (!state && !told_as_cause(frame, kind, phrase.position)) outside.push_back(phrase);
  }
  return outside;
}

// The phrases with only the one condition among the subjects, when the others may only say how
// or when ("what to take for a cold that keeps coming back"): none of them names something taken
// or a medicine. Of several conditions, the one a remedy fact speaks of, where only one is, and
// the others only say how it feels ("trapped wind, it's really uncomfortable"). None when there is
// no such one condition.
std::optional<std::vector<QuestionPhrase>> the_condition_asked(PhraseKindsOfQuestion& kinds_of,
                                                               std::span<const QuestionPhrase> phrases) {
  std::vector<QuestionPhrase> narrowed;
  std::vector<QuestionPhrase> held;
  std::size_t conditions = 0;
  // The remedy modules' names of the held conditions named: two names of one ("a stuffy nose and
  // sore throat") ask about one condition.
  std::vector<std::string> held_names;
  for (const QuestionPhrase& phrase : phrases) {
    const PhraseKind kind = phrase.is_subject ? kinds_of.of(phrase.words) : PhraseKind::Unknown;
    if (kind == PhraseKind::Taken || kind == PhraseKind::Medicine) return std::nullopt;
    if (kind == PhraseKind::Condition) ++conditions;
    if (!phrase.is_subject || kind == PhraseKind::Condition) narrowed.push_back(phrase);
    std::optional<std::string> held_name = kind == PhraseKind::Condition
                                               ? find_held_entity_name(kinds_of.base(), join_tokens(phrase.words))
                                               : std::nullopt;
    if (phrase.is_subject && !held_name) continue;
    held.push_back(phrase);
    if (held_name && std::find(held_names.begin(), held_names.end(), *held_name) == held_names.end())
      held_names.push_back(std::move(*held_name));
  }
  if (conditions == 1) return narrowed;
  if (conditions > 1 && (count_subject_phrases(held) == 1 || held_names.size() == 1)) return held;
  return std::nullopt;
}

// Whether the one condition stands in a complement of state: "ashwagandha while pregnant" names
// the state something is taken in, no trouble to help.
bool names_state_only(const QuestionFrame& frame, std::span<const QuestionPhrase> condition_phrases) {
  return std::any_of(condition_phrases.begin(), condition_phrases.end(), [&frame](const QuestionPhrase& phrase) {
    return phrase.is_subject && in_state_complement(frame, phrase);
  });
}

// "how do i get rid of a headache", "how to stop a cough": asked how to act on the one condition
// it names (the_condition_asked), the question asks what helps it, whatever its verb, and whatever
// other words say how ("get rid of a cold fast", "avoid catching a cold").
bool asks_how_to_treat(std::span<const std::string> tokens,
                       const std::optional<std::vector<QuestionPhrase>>& condition_asked) {
  return condition_asked && asks_how_to_do(tokens);
}

// A trouble told in words that name no condition, one of which the modules' links take to a
// condition a remedy fact speaks of ("feeling queasy all morning": queasiness, a kind of nausea):
// what helps it is what the teller wants, as where the condition is named.
bool tells_trouble_by_links(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> tokens,
                            const QuestionFrame& frame, std::span<const QuestionPhrase> asked) {
  for (const QuestionPhrase& phrase : asked) {
    if (!phrase.is_subject || !tells_trouble(tokens, frame.yes_no, std::span(&phrase, 1))) continue;
    if (kinds_of.reaches_held_condition(phrase.words)) return true;
  }
  return false;
}

// Whether the phrase stands in a complement other than one of state: what something is for, is
// taken with or helps with ("for a cold", "take with a cold"), which names no state it is taken in.
bool in_other_complement(const QuestionFrame& frame, const QuestionPhrase& phrase) {
  return in_complement_where(frame, phrase.position, [](const FrameComplement& c) { return !is_state_complement(c); });
}

bool in_complement(const QuestionFrame& frame, const QuestionPhrase& phrase) {
  return in_state_complement(frame, phrase) || in_other_complement(frame, phrase);
}

bool asks_about_risks(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> tokens,
                      const QuestionFrame& frame, std::span<const QuestionPhrase> phrases) {
  std::vector<PhraseKind> kinds(frame.complements.size(), PhraseKind::Unknown);
  for (std::size_t c = 0; c < frame.complements.size(); ++c) {
    const TokenRange phrase = frame.complements[c].phrase;
    if (!joins_taken_thing(frame.complements[c]) && !may_name_medicine_beside(frame.complements[c])) continue;
    // What is taken beside is read whole, up to the next function word, where the frame's phrase
    // stops at its first known word: "leftover spinach", "fresh mint leaves", "blood thinners".
    std::size_t end = std::min(phrase.end, tokens.size());
    while (end < tokens.size() && !is_stopword(tokens[end]) && !is_taking_verb(tokens[end])) ++end;
    const auto whole = tokens.subspan(phrase.begin, end - phrase.begin);
    const auto named = tokens.subspan(phrase.begin, phrase.end - phrase.begin);
    kinds[c] = kinds_of.of(whole);
    // Of words that name nothing together, the first known one says what the whole is, unless a
    // later one names a medicine by a sense filed under it: "heart pills".
    if (kinds[c] == PhraseKind::Unknown && end != phrase.end) {
      const auto after = whole.subspan(named.size());
      const bool medicine_after = std::any_of(after.begin(), after.end(), [&](const std::string& word) {
        return has_medicine_sense(kinds_of.base(), std::span(&word, 1), MedicineSenses::OwnName);
      });
      kinds[c] = medicine_after ? PhraseKind::Medicine : kinds_of.of(named);
    }
    // A thing of no kind that another of its senses says is eaten is no medicine beside.
    if (kinds[c] == PhraseKind::Unknown && (may_be_eaten(kinds_of.base(), whole) || may_be_eaten(kinds_of.base(), named)))
      kinds[c] = PhraseKind::Taken;
    // A made thing or a part of the body is what something is done with: "keep x wrapped with
    // paper towel", "freeze x with the skin on". Read whole: "my thyroid medication" is no gland.
    if (kinds[c] == PhraseKind::Unknown && names_thing_used(kinds_of.base(), whole)) kinds[c] = PhraseKind::Thing;
    // A trouble named in everyday words is what the links reach: "suffered with bad nerves".
    if (kinds[c] == PhraseKind::Unknown && kinds_of.reaches_condition(named)) kinds[c] = PhraseKind::Condition;
  }
  if (frame_asks_about_risks(frame, kinds)) return true;
  // Leave to take something asked in a state named anywhere: "pregnant - can I still drink x".
  if (!frame.asks_permission) return false;
  return std::any_of(phrases.begin(), phrases.end(), [&](const QuestionPhrase& phrase) {
    return phrase.is_subject && !in_other_complement(frame, phrase) &&
           kinds_of.of(phrase.words) == PhraseKind::Condition;
  });
}

// Circumstances side by side that no module names as one ("blood thinners", "heart pills": the
// modules know blood and thinner, not the two together) name no particular thing the modules can
// join to what is taken: the cautions about what they do know answer the question.
void mark_unknown_circumstances(const KnowledgeBase& base, PhraseKindsOfQuestion& kinds_of,
                                std::vector<QuestionPhrase>& phrases) {
  std::vector<QuestionPhrase*> circumstances;
  for (QuestionPhrase& phrase : phrases) {
    if (phrase.is_subject && phrase.circumstance) circumstances.push_back(&phrase);
  }
  std::sort(circumstances.begin(), circumstances.end(),
            [](const QuestionPhrase* a, const QuestionPhrase* b) { return a->position < b->position; });
  for (std::size_t first = 0; first < circumstances.size();) {
    std::size_t last = first + 1;
    std::vector<std::string> words = circumstances[first]->words;
    bool state = kinds_of.of(words) == PhraseKind::Condition;
    while (last < circumstances.size() &&
           circumstances[last]->position == circumstances[last - 1]->position + circumstances[last - 1]->words.size()) {
      words.insert(words.end(), circumstances[last]->words.begin(), circumstances[last]->words.end());
      state = state || kinds_of.of(circumstances[last]->words) == PhraseKind::Condition;
      ++last;
    }
    // A state stays one ("a tummy ache"): whether a fact joins it to what is taken is the answer.
    if (last - first > 1 && !state && find_phrase_entities(base, join_tokens(words)).empty()) {
      for (std::size_t i = first; i < last; ++i) circumstances[i]->medicines_in_general = true;
    }
    first = last;
  }
}

// In a question about risks, the subjects that are not what is taken (a medicine, a state, a
// thing of no known kind) when one of them is: "can I take blood thinners with turmeric" asks
// about turmeric, "does aspirin interact with ginger" about ginger, "is x safe during pregnancy"
// about x.
void mark_circumstances(const KnowledgeBase& base, PhraseKindsOfQuestion& kinds_of, const QuestionFrame& frame,
                        std::span<const std::string> tokens, QuestionProfile& profile) {
  if (!profile.about_risks || count_subject_phrases(profile.phrases) < 2) return;
  std::vector<bool> taken(profile.phrases.size(), false);
  // "are any supplements unsafe with warfarin": what follows "any" is named in general, and the
  // cautions about particular ones answer the question.
  std::vector<bool> general(profile.phrases.size(), false);
  bool some_taken = false;
  std::size_t particular = 0;
  for (std::size_t p = 0; p < profile.phrases.size(); ++p) {
    const QuestionPhrase& phrase = profile.phrases[p];
    if (!phrase.is_subject) continue;
    general[p] = phrase.position > 0 && phrase.position <= tokens.size() && tokens[phrase.position - 1] == kAny;
    if (!general[p]) ++particular;
    if (in_state_complement(frame, phrase)) continue;
    taken[p] = kinds_of.of(phrase.words) == PhraseKind::Taken;
    some_taken = some_taken || taken[p];
  }
  for (std::size_t p = 0; p < profile.phrases.size(); ++p) {
    QuestionPhrase& phrase = profile.phrases[p];
    if (!phrase.is_subject) continue;
    const bool in_general = general[p] && particular > 0;
    phrase.circumstance = in_state_complement(frame, phrase) || (some_taken && !taken[p]) || in_general;
    phrase.medicines_in_general =
        phrase.circumstance && (in_general || names_medicines_in_general(base, phrase.words));
  }
  mark_unknown_circumstances(base, kinds_of, profile.phrases);
  // A word no module names that someone is said to be on, alone ("just got put on jantoven"), is
  // asked about as a medicine no module holds: the cautions about what is taken beside it answer.
  for (QuestionPhrase& phrase : profile.phrases) {
    if (phrase.is_subject || phrase.words.size() != 1 || phrase.weight < kContentWordWeight) continue;
    const bool medicine_place =
        std::any_of(frame.complements.begin(), frame.complements.end(), [&phrase](const FrameComplement& c) {
          return c.preposition == function_words::kOn && c.phrase.begin == phrase.position &&
                 c.phrase.end == phrase.position + 1;
        });
    if (!medicine_place || !find_phrase_entities(base, join_tokens(phrase.words)).empty()) continue;
    phrase.is_subject = true;
    phrase.weight = kSubjectPhraseWeight;
    phrase.circumstance = true;
    phrase.medicines_in_general = true;
  }
}

// Where its place asks for a thing (after an article, in a complement, as what helps or is
// taken), a subject names a thing of the kind the modules give it: "ginger" the root, not the
// colour, in "ginger or peppermint for an upset stomach". Not a word asked about ("another word
// for smart"), nor a subject whose sense its name already fixed. Beside a condition, the other
// subjects are things that act on it: "ginger or peppermint for an upset stomach", "does garlic
// help a cold".
void read_subject_kinds(PhraseKindsOfQuestion& kinds_of, const QuestionFrame& frame,
                        std::span<const std::string> tokens, QuestionProfile& profile) {
  const bool things_asked = profile.seeks_remedy || profile.about_risks;
  const bool other_words_asked = asks_for_other_words(tokens);
  const auto kind_asked = [&](const QuestionPhrase& phrase) {
    return phrase.is_subject && !phrase.sense_fixed && !other_words_asked &&
           !names_word_asked(tokens, {phrase.position, phrase.position + phrase.words.size()});
  };
  bool condition_named = false;
  for (QuestionPhrase& phrase : profile.phrases) {
    if (!kind_asked(phrase) || !(things_asked || phrase.noun || in_complement(frame, phrase))) continue;
    phrase.kind = kinds_of.of(phrase.words);
    condition_named = condition_named || phrase.kind == PhraseKind::Condition;
  }
  for (QuestionPhrase& phrase : profile.phrases) {
    if (condition_named && kind_asked(phrase) && phrase.kind == PhraseKind::Unknown)
      phrase.kind = kinds_of.of(phrase.words);
  }
}

// A word that modifies a circumstance stands at most this many words before it: "long car
// trips".
constexpr std::uint64_t kModifiedWithin = 1;
// A person is named after a determiner at most this many words before: "my 80 year old mother".
constexpr std::size_t kPersonLeadWords = 4;

// Whether a function word stands in tokens [from, to): a preposition or a determiner between two
// words makes the first no modifier of the second ("sore joints in winter").
bool joined_by_function_word(std::span<const std::string> tokens, std::uint64_t from, std::uint64_t to) {
  for (std::uint64_t i = from; i < to && i < tokens.size(); ++i) {
    if (is_stopword(tokens[i]) || is_determiner(tokens[i])) return true;
  }
  return false;
}

// A subject of a circumstance kind beside a topic only says when, where, on which journey or
// around whom the question is put ("nausea on long car trips", "a cold every winter", "my doctor
// says"): the question is about the topic, and the circumstance's words only weigh as filler, so
// that of two facts on the topic the one that names them comes first. Gives every subject with
// the kind it was read as, for the risk shape.

std::vector<ShapedPhrase> set_aside_circumstances(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> tokens,
                                                  const QuestionFrame& frame, bool copular,
                                                  std::vector<QuestionPhrase>& phrases) {
  // "..., right?": the tag asks whether the statement holds, about nothing of its own.
  for (QuestionPhrase& phrase : phrases) {
    if (frame.confirm_tag && phrase.is_subject && phrase.words.size() == 1 && phrase.position + 1 == tokens.size()) {
      phrase.is_subject = false;
      phrase.weight = kFillerWordWeight;
    }
  }
  std::vector<bool> around(phrases.size(), false);
  std::vector<PhraseKind> kinds(phrases.size(), PhraseKind::Unknown);
  // Around by its kind: a word before it may modify it ("long car trips").
  std::vector<bool> modified(phrases.size(), false);
  for (std::size_t p = 0; p < phrases.size(); ++p) {
    if (!phrases[p].is_subject) continue;
    kinds[p] = kinds_of.of(phrases[p].words);
    // "after running", "while studying": a doing after a word of time is what goes on around.
    if (kinds[p] == PhraseKind::Unknown && in_state_complement(frame, phrases[p]) &&
        phrases[p].words.back().ends_with(function_words::kGerundEnding))
      kinds[p] = PhraseKind::Activity;
    around[p] = is_circumstance_kind(kinds[p]);
    // A word that names a person only by one sense, bare where a thing is asked ("is sage safe"),
    // may name the thing: people are named after a determiner or as many ("my husband", "kids").
    const auto before = static_cast<std::size_t>(std::min<std::uint64_t>(phrases[p].position, tokens.size()));
    const auto lead = tokens.subspan(before - std::min(before, kPersonLeadWords), std::min(before, kPersonLeadWords));
    const bool determined =
        std::any_of(lead.begin(), lead.end(), [](const std::string& token) { return is_determiner(token); });
    if (kinds[p] == PhraseKind::Person && !determined && !phrases[p].words.back().ends_with('s')) {
      around[p] = false;
      kinds[p] = PhraseKind::Unknown;
    }
    // A person by one sense and a thing eaten by another, in a complement or after an article
    // and nobody's ("in a smoothie", "with the sage", "make a smoothie"), is the thing eaten;
    // "with my nan" stays a person.
    const bool owned = std::any_of(lead.begin(), lead.end(), [](const std::string& token) {
      return in_word_list(token, word_classes::kPossessiveDeterminers);
    });
    if (kinds[p] == PhraseKind::Person && !owned && (determined || in_other_complement(frame, phrases[p])) &&
        may_be_eaten(kinds_of.base(), phrases[p].words)) {
      around[p] = false;
      kinds[p] = PhraseKind::Taken;
    }
    // A number is an age, an amount or a time, never what is asked about: "my 80 year old mother".
    around[p] = around[p] || std::all_of(phrases[p].words.begin(), phrases[p].words.end(), [](const std::string& word) {
                  return !word.empty() && std::isdigit(static_cast<unsigned char>(word.front())) != 0;
                });
    // "every meal": a determiner asks about nothing, whatever sense a module gives it.
    around[p] = around[p] || std::all_of(phrases[p].words.begin(), phrases[p].words.end(),
                                         [](const std::string& word) { return is_determiner(word); });
    // "lots of magnesium", "bit queasy", "cramp up": a quantity, or a word that only says
    // something of another, is no more asked about than a number.
    around[p] = around[p] || (phrases[p].words.size() == 1 && (is_quantity_of(tokens, phrases[p].position) ||
                                                               qualifies_only(tokens, phrases[p].position)));
    // "my doctor says": what someone else does right after them is how the question is told ("why
    // do onions make you cry" asks about crying); a trouble the links reach is theirs ("my
    // daughter's nerves").
    const std::uint64_t at = phrases[p].position;
    around[p] = around[p] || (phrases[p].words.size() == 1 && at > 0 && frame.is_person_token(at - 1) &&
                              !in_word_list(tokens[at - 1], word_classes::kAskerPronouns) &&
                              kinds[p] == PhraseKind::Unknown && !kinds_of.reaches_held_condition(phrases[p].words));
  }
  // "is a tomato a fruit", "is dinner a meal": a question of what something is asks about it,
  // whatever its kind.
  if (copular) std::fill(around.begin(), around.end(), false);
  // A word of no known kind right before a circumstance belongs to it ("every meal", "long car
  // trips"), unless it is all the question asks about ("sleepless nights"). A particle, a quantity
  // or a determiner belongs to no word before it: "my calves cramp up in bed", "sore joints every
  // winter".
  const std::vector<bool> by_kind = around;
  for (std::size_t p = 0; p < phrases.size(); ++p)
    modified[p] = phrases[p].is_subject && is_circumstance_kind(kinds[p]);
  for (bool widened = true; widened;) {
    widened = false;
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      if (around[p] || !phrases[p].is_subject || kinds[p] != PhraseKind::Unknown) continue;
      const std::uint64_t end = phrases[p].position + phrases[p].words.size();
      for (std::size_t q = 0; q < phrases.size() && !around[p]; ++q)
        around[p] = modified[q] && phrases[q].position >= end && phrases[q].position <= end + kModifiedWithin &&
                    !joined_by_function_word(tokens, end, phrases[q].position);
      modified[p] = around[p];
      widened = widened || around[p];
    }
  }
  const auto leaves_topic = [&phrases](const std::vector<bool>& aside) {
    for (std::size_t p = 0; p < phrases.size(); ++p)
      if (phrases[p].is_subject && !aside[p]) return true;
    return false;
  };
  if (!leaves_topic(around)) around = by_kind;
  // Where every subject only surrounds the question, one that the modules' links take to a
  // condition a remedy fact speaks of is what it is about: "on edge lately" (an edge is a place,
  // and "on edge" anxious).
  if (!leaves_topic(around)) {
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      if (phrases[p].is_subject && is_circumstance_kind(kinds[p]) && kinds_of.reaches_held_condition(phrases[p].words))
        around[p] = false;
    }
  }
  // Else a word that no module names as a thing is what it is about: "always bloated after meals".
  if (!leaves_topic(around)) {
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      if (phrases[p].is_subject || phrases[p].weight < kContentWordWeight) continue;
      kinds[p] = kinds_of.of(phrases[p].words);
      if (is_circumstance_kind(kinds[p])) continue;
      phrases[p].is_subject = true;
      phrases[p].weight = kSubjectPhraseWeight;
    }
  }
  std::vector<ShapedPhrase> shaped;
  bool topic = false;
  for (std::size_t p = 0; p < phrases.size(); ++p) {
    if (!phrases[p].is_subject) continue;
    topic = topic || !around[p];
    const auto begin = static_cast<std::size_t>(phrases[p].position);
    const std::size_t end = begin + phrases[p].words.size();
    // A condition before a thing taken qualifies it, where it is no doing ("dry up milk").
    const bool qualifies_taken = kinds[p] == PhraseKind::Condition && end < tokens.size() &&
                                 !is_stopword(tokens[end]) &&
                                 !in_word_list(phrases[p].words.back(), kVerbParticles) &&
                                 kinds_of.names_taken(tokens.subspan(end, 1));
    shaped.push_back({{begin, end}, kinds[p], qualifies_taken});
  }
  if (!topic) return shaped;
  for (std::size_t p = 0; p < phrases.size(); ++p) {
    if (!around[p]) continue;
    phrases[p].is_subject = false;
    phrases[p].weight = kFillerWordWeight;
  }
  return shaped;
}

// A remedy question is about its condition: beside a subject that names one, the subjects that
// name no condition, nothing taken and no medicine only say when, where or how it comes ("anxiety
// before my exam", "trouble sleeping ever since night shifts", "anxiety on the highway").
void set_aside_around_condition(PhraseKindsOfQuestion& kinds_of, const QuestionFrame& frame, QuestionProfile& profile) {
  if (!profile.seeks_remedy) return;
  std::vector<QuestionPhrase*> subjects;
  for (QuestionPhrase& phrase : profile.phrases) {
    if (phrase.is_subject) subjects.push_back(&phrase);
  }
  std::sort(subjects.begin(), subjects.end(),
            [](const QuestionPhrase* a, const QuestionPhrase* b) { return a->position < b->position; });
  std::vector<PhraseKind> kinds;
  for (const QuestionPhrase* phrase : subjects) kinds.push_back(kinds_of.of(phrase->words));
  // The words of the trouble itself stand right beside its condition: "sore joints", "joint pain".
  const auto beside = [&](std::size_t a, std::size_t b) {
    return subjects[a]->position + subjects[a]->words.size() == subjects[b]->position;
  };
  std::vector<bool> kept(subjects.size(), false);
  for (std::size_t s = 0; s < subjects.size(); ++s)
    kept[s] = kinds[s] == PhraseKind::Condition || kinds[s] == PhraseKind::Taken || kinds[s] == PhraseKind::Medicine;
  if (std::none_of(kinds.begin(), kinds.end(), [](PhraseKind kind) { return kind == PhraseKind::Condition; })) return;
  for (bool grown = true; grown;) {
    grown = false;
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      if (kept[s]) continue;
      const bool next_to_kept = (s > 0 && kept[s - 1] && beside(s - 1, s)) ||
                                (s + 1 < subjects.size() && kept[s + 1] && beside(s, s + 1));
      if (next_to_kept) kept[s] = grown = true;
    }
  }
  // A condition that no remedy fact speaks of, after a preposition beside one that a remedy fact
  // does, only says in whom or when that one comes: "my leg cramps are common in pregnancy".
  const auto spoken_of = [&](std::size_t s) {
    return is_spoken_of_by_remedy_facts(kinds_of.base(), join_tokens(subjects[s]->words));
  };
  const auto after_preposition = [&](std::size_t s) {
    return std::any_of(frame.complements.begin(), frame.complements.end(), [&](const FrameComplement& c) {
      return c.preposition != kTakenObject && c.preposition != function_words::kAnd &&
             subjects[s]->position >= c.phrase.begin && subjects[s]->position < c.phrase.end;
    });
  };
  std::vector<bool> held(subjects.size(), false);  // a condition that a remedy fact speaks of
  for (std::size_t s = 0; s < subjects.size(); ++s) held[s] = kinds[s] == PhraseKind::Condition && spoken_of(s);
  // Beside such a condition, one that neither a remedy fact nor the links reach only says how it
  // feels ("trapped wind, it's really uncomfortable"), and something taken that it came from is no
  // remedy asked about either ("my insomnia might be from coffee, what can i take").
  if (std::any_of(held.begin(), held.end(), [](bool h) { return h; })) {
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      const bool unheld = kinds[s] == PhraseKind::Condition && !held[s];
      if ((unheld && (after_preposition(s) || !kinds_of.reaches_held_condition(subjects[s]->words))) ||
          told_as_cause(frame, kinds[s], subjects[s]->position))
        kept[s] = false;
    }
  }
  // A word of no kind or of a circumstance right before a condition that a remedy fact speaks of
  // only says which, when or how bad it is ("functional dyspepsia", "just a cold", "stiff sore
  // joints", where a stiff is a man, "winter colds"): the modules hold the condition alone.
  for (std::size_t s = 0; s + 1 < subjects.size(); ++s) {
    const bool qualifier = kinds[s] == PhraseKind::Unknown || is_circumstance_kind(kinds[s]);
    if (qualifier && held[s + 1] && beside(s, s + 1) && !spoken_of(s)) kept[s] = false;
  }
  for (std::size_t s = 0; s < subjects.size(); ++s) {
    if (kept[s]) continue;
    subjects[s]->is_subject = false;
    subjects[s]->weight = kFillerWordWeight;
  }
}

// A remedy asked for something that no remedy fact speaks of reaches the nearest entity that one
// does over the modules' links ("what helps with morning sickness": nausea; "queasy": queasiness,
// a kind of nausea; "a stomachache": part of indigestion), and the links are kept to be shown; the
// phrase's own words stay, weighing little, so that of two facts about nausea the one that names
// them comes first.
void reach_held_entities(PhraseKindsOfQuestion& kinds_of, const QuestionFrame& frame, QuestionProfile& profile) {
  const KnowledgeBase& base = kinds_of.base();
  // "help with x", and "take ginger for x": what something is taken for.
  const auto named_as_purpose = [&](const QuestionPhrase& phrase) {
    return std::any_of(frame.complements.begin(), frame.complements.end(), [&phrase](const FrameComplement& c) {
      return (c.after_help || (c.after_taking && c.preposition == function_words::kFor)) &&
             phrase.position >= c.phrase.begin && phrase.position < c.phrase.end;
    });
  };
  const auto asked_as_remedy = [&](const QuestionPhrase& phrase) {
    if (phrase.circumstance) return named_as_purpose(phrase);
    return profile.seeks_remedy || named_as_purpose(phrase);
  };
  // What a safety question asks about and no caution speaks of shares the cautions of what holds
  // it ("is curcumin safe with warfarin": turmeric, which contains it).
  const bool asks_safety = profile.about_risks || profile.withholds_products;
  const auto reach_of = [&](const QuestionPhrase& phrase) -> std::optional<HeldReach> {
    if (asked_as_remedy(phrase)) return find_held_by_links(base, phrase.words);
    if (asks_safety && !phrase.circumstance) return find_caution_by_holders(base, phrase.words);
    return std::nullopt;
  };
  std::vector<QuestionPhrase> own_words;
  const auto keep_own_words = [&own_words](const QuestionPhrase& phrase) {
    for (std::size_t i = 0; i < phrase.words.size(); ++i) {
      if (is_stopword(phrase.words[i])) continue;
      own_words.push_back(QuestionPhrase{.words = {phrase.words[i]},
                                         .alternatives = {},
                                         .position = phrase.position + i,
                                         .weight = kFillerWordWeight,
                                         .is_subject = false});
    }
  };
  // The phrase asks by the reached entity's name, its own words kept aside and the links that
  // reached it kept to be shown.
  const auto read_as_reached = [&](QuestionPhrase& phrase, const HeldReach& reach) {
    profile.reached_by.insert(profile.reached_by.end(), reach.links.begin(), reach.links.end());
    keep_own_words(phrase);
    phrase.words = tokenize(reach.name);
    phrase.entities.clear();  // resolved again for the entity reached
    phrase.sense_fixed = false;
    phrase.noun = true;
  };
  // Two words side by side of one trouble that no module names together ("tummy ache").
  for (QuestionPhrase& first : profile.phrases) {
    if (!first.is_subject || first.words.size() != 1 || !asked_as_remedy(first)) continue;
    const auto second = std::find_if(profile.phrases.begin(), profile.phrases.end(), [&first](const QuestionPhrase& p) {
      return p.is_subject && p.words.size() == 1 && p.position == first.position + 1;
    });
    if (second == profile.phrases.end() || !asked_as_remedy(*second)) continue;
    const std::vector<std::string> pair{first.words.front(), second->words.front()};
    if (is_spoken_of_by_remedy_facts(base, pair[0]) || is_spoken_of_by_remedy_facts(base, pair[1])) continue;
    const std::optional<HeldReach> reach = find_held_by_other_words(base, pair);
    if (!reach) continue;
    keep_own_words(*second);
    second->is_subject = false;
    second->weight = kFillerWordWeight;
    read_as_reached(first, *reach);
  }
  for (QuestionPhrase& phrase : profile.phrases) {
    if (!phrase.is_subject) continue;
    std::optional<HeldReach> reach = reach_of(phrase);
    if (!reach) continue;
    // What help is asked for reaches a condition: a remedy is sought, however the trouble was
    // told ("what helps if you worry": anxiety).
    if (!profile.seeks_remedy && named_as_purpose(phrase) && kinds_of.is_condition(*reach)) {
      profile.seeks_remedy = true;
      if (profile.intent == QuestionIntent::General) profile.intent = QuestionIntent::Effect;
    }
    read_as_reached(phrase, *reach);
  }
  profile.phrases.insert(profile.phrases.end(), own_words.begin(), own_words.end());
}

// Whether the words name a person or people, a plural that changes the word ("women") by its
// singular.
bool names_person_kind(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> words) {
  if (kinds_of.of(words) == PhraseKind::Person) return true;
  const std::optional<std::string_view> singular = words.size() == 1 ? irregular_singular(words.front()) : std::nullopt;
  if (!singular) return false;
  const std::string word(*singular);
  return kinds_of.of(std::span(&word, 1)) == PhraseKind::Person;
}

// The frame asks after people, conditions and units of time, the people are checked again here
// and the matches' roles ask after people too: each phrase's kind is looked up once.
QuestionFrame read_frame(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> tokens,
                         std::span<const EntityMatch> matches) {
  std::vector<TokenRange> names;
  names.reserve(matches.size());
  for (const EntityMatch& match : matches) names.push_back(match_range(match));
  const auto names_kind = [&kinds_of, tokens](PhraseKind kind) {
    return [&kinds_of, tokens, kind](TokenRange range) {
      return kinds_of.of(tokens.subspan(range.begin, range.end - range.begin)) == kind;
    };
  };
  // "my 6 year old", "my 2 month old": a time or a unit of time before "old".
  const auto names_time = [&kinds_of, tokens](TokenRange range) {
    return kinds_of.names_time(tokens.subspan(range.begin, range.end - range.begin));
  };
  QuestionFrame frame = read_question_frame(tokens, names, names_kind(PhraseKind::Person),
                                            names_kind(PhraseKind::Condition), names_time);
  std::erase_if(frame.people, [&](const TokenRange& person) {
    std::size_t begin = person.begin;
    while (begin + 1 < person.end && frame.is_person_token(begin) && begin < tokens.size() &&
           is_stopword(tokens[begin]))
      ++begin;
    const auto words = tokens.subspan(begin, person.end - begin);
    const PhraseKind kind = kinds_of.of(words);
    // "my nerves" names a trouble of the asker's, which the links reach.
    const bool someone =
        kind == PhraseKind::Person || (kind == PhraseKind::Unknown && !kinds_of.reaches_condition(words));
    if (!someone) {
      for (std::size_t i = person.begin; i < person.end; ++i) frame.person_tokens[i] = false;
    }
    return !someone;
  });
  return frame;
}

// How many words may stand before the unit of a length of time: "for a few days", "for two whole
// weeks".
constexpr std::size_t kWordsBeforeUnit = 3;

// Whether a length of time starts at token `at` ("hours", "a few days", "3 weeks"): after "for" it
// says how long a state lasts ("awake for hours"), not what help is for.
bool names_length_of_time(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> tokens, std::size_t at) {
  for (std::size_t i = at; i < tokens.size() && i <= at + kWordsBeforeUnit; ++i) {
    if (kinds_of.names_time(tokens.subspan(i, 1))) return true;
    if (!is_stopword(tokens[i]) && !is_number(tokens[i])) return false;
  }
  return false;
}

std::vector<MatchRole> classify_matches(PhraseKindsOfQuestion& kinds_of, std::span<const std::string> tokens,
                                        std::span<const EntityMatch> matches,
                                        const std::optional<RelationPhrase>& relation, const QuestionFrame& frame) {
  const KnowledgeBase& base = kinds_of.base();
  std::vector<MatchRole> roles(matches.size(), MatchRole::Subject);
  std::vector<TokenRange> matched(matches.size());
  std::vector<TokenRange> ranges(matches.size());
  std::vector<bool> sides(matches.size(), false);
  for (std::size_t m = 0; m < matches.size(); ++m) {
    matched[m] = match_range(matches[m]);
    sides[m] = names_compared_side(tokens, match_range(matches[m]));
    const bool word_asked = names_word_asked(tokens, match_range(matches[m]));
    if (is_aspect_match(base, matches[m]) && !sides[m] && !word_asked) {
      roles[m] = MatchRole::Aspect;
    } else if (gives_subject_phrase(tokens, match_range(matches[m]), relation)) {
      ranges[m] = trim_subject_range(tokens, match_range(matches[m]), relation);
    }
  }
  const auto names_person = [&kinds_of, tokens](TokenRange range) {
    return names_person_kind(kinds_of, tokens.subspan(range.begin, range.end - range.begin));
  };
  const auto names_taken = [&kinds_of, tokens](TokenRange range) {
    return kinds_of.of(tokens.subspan(range.begin, range.end - range.begin)) == PhraseKind::Taken;
  };
  const auto names_circumstance = [&kinds_of, tokens](TokenRange range) {
    return is_circumstance_kind(kinds_of.of(tokens.subspan(range.begin, range.end - range.begin)));
  };
  const std::vector<bool> verbs =
      find_question_verbs(tokens, matched, ranges, relation, frame, names_person, names_taken, names_circumstance);
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const bool gives_range = ranges[m].begin != ranges[m].end;
    if ((verbs[m] && !sides[m]) || (gives_range && is_comparing_verb(tokens, ranges[m]))) roles[m] = MatchRole::Verb;
    if (names_people(frame, matches[m])) roles[m] = MatchRole::Person;
    // "keeps throwing up": a verb that only frames the next word asks about nothing.
    const TokenRange range = match_range(matches[m]);
    bool framing = range.begin < range.end;
    for (std::size_t i = range.begin; i < range.end && framing; ++i) framing = frame.is_framing_verb_token(i);
    if (framing) roles[m] = MatchRole::Verb;
  }
  for (std::size_t m = 0; m < matches.size(); ++m) {
    if (roles[m] != MatchRole::Subject) continue;
    const TokenRange range = match_range(matches[m]);
    const auto words = tokens.subspan(range.begin, range.end - range.begin);
    if (follows_subject(tokens, matches, roles, m) && read_phrase_entities(base, join_tokens(words)).reworded) {
      roles[m] = MatchRole::Verb;
    } else if (range.end < tokens.size() && is_help_noun(tokens[range.end]) &&
               !has_word_from(words, kHelpWords) && !is_remedy_kind(kinds_of.of(words)) &&
               !names_length_of_time(kinds_of, tokens, range.end + 1)) {
      roles[m] = MatchRole::Manner;
    } else if (range.begin > 0 && in_word_list(tokens[range.begin - 1], kSomethingPronouns)) {
      // "anything herbal", "something natural": what kind of help is asked.
      roles[m] = MatchRole::Manner;
    }
  }
  return roles;
}

}  // namespace

QuestionFrame read_frame(const KnowledgeBase& base, std::span<const std::string> tokens,
                         std::span<const EntityMatch> matches) {
  PhraseKindsOfQuestion kinds_of(base);
  return read_frame(kinds_of, tokens, matches);
}

std::vector<MatchRole> classify_matches(const KnowledgeBase& base, std::span<const std::string> tokens,
                                        std::span<const EntityMatch> matches,
                                        const std::optional<RelationPhrase>& relation) {
  PhraseKindsOfQuestion kinds_of(base);
  return classify_matches(kinds_of, tokens, matches, relation, read_frame(kinds_of, tokens, matches));
}

std::vector<MatchRole> classify_matches(const KnowledgeBase& base, std::span<const std::string> tokens,
                                        std::span<const EntityMatch> matches,
                                        const std::optional<RelationPhrase>& relation, const QuestionFrame& frame) {
  PhraseKindsOfQuestion kinds_of(base);
  return classify_matches(kinds_of, tokens, matches, relation, frame);
}

QuestionProfile profile_question(const KnowledgeBase& base, std::string_view question) {
  const std::vector<std::string> tokens = read_question_tokens(base, question);
  return profile_question(base, tokens, match_entities(base, tokens), find_relation_phrase(base, tokens));
}

QuestionProfile profile_question(const KnowledgeBase& base, std::span<const std::string> tokens,
                                 std::span<const EntityMatch> matches, const std::optional<RelationPhrase>& relation) {
  QuestionProfile profile;
  if (relation) {
    profile.relation_hint = relation->relation;
    profile.relation_start = relation->start;
    profile.copular = relation->start == 0 && in_word_list(tokens.front(), kCopulas);
  }

  // One lookup of each phrase's kind serves the frame, the matches' roles and the reading below.
  PhraseKindsOfQuestion kinds_of(base);
  const QuestionFrame frame = read_frame(kinds_of, tokens, matches);
  std::vector<bool> covered = frame.person_tokens;
  for (std::size_t i = 0; i < covered.size(); ++i) covered[i] = covered[i] || frame.is_framing_verb_token(i);
  std::vector<bool> verb_tokens(tokens.size(), false);
  const std::vector<MatchRole> roles = classify_matches(kinds_of, tokens, matches, relation, frame);
  std::vector<EntityMatch> subject_matches;
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const TokenRange range = match_range(matches[m]);
    if (roles[m] == MatchRole::Manner) std::fill(covered.begin() + range.begin, covered.begin() + range.end, true);
    if (roles[m] == MatchRole::Subject) {
      add_subject_phrases(tokens, range, relation, covered, profile.phrases, names_whole(base, tokens, range));
      subject_matches.push_back(matches[m]);
    }
    if (roles[m] != MatchRole::Verb) continue;
    for (std::size_t i = range.begin; i < range.end && i < verb_tokens.size(); ++i) verb_tokens[i] = true;
  }
  add_leftover_phrases(tokens, relation, covered, verb_tokens, profile.phrases);
  read_unknown_doings(base, frame, profile.phrases);
  promote_subject_phrases(profile.phrases);
  singularise_subjects(base, tokens, profile.phrases);
  read_subjects_as_held(base, profile.phrases);
  set_aside_what_is_said_of_it(tokens, profile.phrases);
  read_troubled_site(base, tokens, profile.phrases);
  read_leftover_troubles(base, profile.phrases);
  read_what_someone_cannot_do(base, tokens, frame, profile.phrases);
  read_what_someone_keeps_doing(base, tokens, frame, profile.phrases);
  read_what_help_is_for(base, tokens, profile.phrases);
  leave_out_what_is_left_out(frame, profile.phrases);

  const std::vector<ShapedPhrase> shaped =
      set_aside_circumstances(kinds_of, tokens, frame, profile.copular, profile.phrases);
  const RiskShape shape = read_risk_shape(tokens, frame, shaped);
  const bool risk_by_frame = asks_about_risks(kinds_of, tokens, frame, profile.phrases) || shape.asks_risk;
  profile.intent = classify_intent(tokens, profile.phrases, profile.relation_hint, risk_by_frame);
  if (frame.asks_limit) profile.intent = QuestionIntent::Amount;
  const std::vector<QuestionPhrase> asked = outside_states(kinds_of, frame, profile.phrases);
  const std::optional<std::vector<QuestionPhrase>> condition_asked = the_condition_asked(kinds_of, asked);
  // Help asked after the one subject, when that subject may be a condition: "a cold, anything that
  // helps", "sleepless nights, what helps".
  // The words of the trouble may name no condition alone ("sick to my stomach"), but none of them
  // names what is taken.
  const bool may_be_condition =
      count_subject_phrases(asked) >= 1 &&
      std::none_of(asked.begin(), asked.end(), [&kinds_of](const QuestionPhrase& phrase) {
        if (!phrase.is_subject) return false;
        const PhraseKind kind = kinds_of.of(phrase.words);
        return kind == PhraseKind::Taken || kind == PhraseKind::Medicine;
      });
  profile.seeks_remedy = seeks_remedy(tokens, asked) ||
                         (condition_asked && seeks_remedy(tokens, *condition_asked, true)) ||
                         (may_be_condition && seeks_remedy(tokens, asked, true)) ||
                         asks_how_to_treat(tokens, condition_asked) ||
                         (condition_asked && tells_trouble(tokens, frame.yes_no, *condition_asked) &&
                          !names_state_only(frame, *condition_asked));
  if (!profile.seeks_remedy && !risk_by_frame && may_be_condition && !condition_asked)
    profile.seeks_remedy = tells_trouble_by_links(kinds_of, tokens, frame, asked);
  // What helps a condition is no definition of it, though the question names nothing else: "what to
  // have at breakfast for anemia".
  if (profile.seeks_remedy &&
      (profile.intent == QuestionIntent::General || profile.intent == QuestionIntent::Definition))
    profile.intent = QuestionIntent::Effect;
  profile.about_risks = risk_by_frame;
  if (!profile.about_risks && subject_matches.size() >= 2 && names_both_ends_of_a_caution(base, subject_matches)) {
    profile.about_risks = true;
    if (profile.intent != QuestionIntent::Amount) profile.intent = QuestionIntent::Risk;
  }
  profile.withholds_products = profile.about_risks || shape.withholds_products;
  mark_circumstances(base, kinds_of, frame, tokens, profile);
  set_aside_around_condition(kinds_of, frame, profile);
  reach_held_entities(kinds_of, frame, profile);
  set_aside_risk_words(profile);
  weigh_risk_wording_as_aspect(tokens, profile);
  read_contents_question(tokens, profile);
  profile.asks_taken_holders =
      profile.intent == QuestionIntent::Source && !profile.asks_contents && asks_for_taken_holders(tokens);
  read_bare_copula(base, tokens, profile);
  read_kind_question(base, tokens, profile);
  read_synonym_question(base, tokens, profile);
  const auto subjects = select_subject_phrases(profile.phrases);
  const bool two_subjects = subjects.size() == 2;
  profile.asks_if_same = two_subjects && asks_if_same(tokens);
  profile.compares = two_subjects && (has_word_from(tokens, kComparingWords) || profile.asks_if_same ||
                                      joined_by_or(tokens, subjects[0], subjects[1]));
  profile.two_sided =
      profile.compares || (two_subjects && std::find(tokens.begin(), tokens.end(), kBetween) != tokens.end());
  if (profile.compares && profile.copular) drop_copular_reading(profile);
  // "is a penguin a bird": the other subject names the kind.
  if (profile.copular && profile.kind_hint.empty() && two_subjects) profile.kind_hint = subjects[1].get().words;
  // "canberra is the capital of which country": the phrase after "which" names the kind of the
  // answer, which the other subjects' facts name by an instance or kind of it.
  if (subjects.size() >= 2 && !profile.two_sided && !profile.copular) {
    for (QuestionPhrase& phrase : profile.phrases) {
      phrase.answer_kind = phrase.is_subject && phrase.position > 0 && phrase.position <= tokens.size() &&
                           in_word_list(tokens[phrase.position - 1], kKindOpeners);
    }
  }
  // "a bear", "the flu", "bears", every subject of "is a whale a fish", and what a remedy is asked
  // for ("what can i take for cramps": the spasm, not the verb), are nouns.
  for (QuestionPhrase& phrase : profile.phrases) {
    if (phrase.is_subject)
      phrase.noun = phrase.noun || profile.copular || profile.seeks_remedy || follows_article(tokens, phrase.position);
  }
  for (QuestionPhrase& phrase : profile.phrases) {
    if (!phrase.is_subject) continue;
    if (phrase.entities.empty()) phrase.entities = find_phrase_entities(base, join_tokens(phrase.words), phrase.noun);
    if (phrase.noun) phrase.noun_readings = find_noun_readings(base, join_tokens(phrase.words));
  }
  read_subject_kinds(kinds_of, frame, tokens, profile);
  read_searched_words(base, profile.phrases);
  // Read last: the readings above may put another relation in the words' place.
  profile.relation_holder_follows = relation && relation->holder_follows && profile.relation_hint == relation->relation &&
                                    profile.relation_start == relation->start;
  if (std::optional<QuestionPhrase> aspect = make_aspect_phrase(profile.intent, tokens.size())) {
    profile.phrases.push_back(std::move(*aspect));
  }
  profile.frame = frame;
  return profile;
}

std::vector<std::reference_wrapper<const QuestionPhrase>> select_subject_phrases(
    std::span<const QuestionPhrase> phrases) {
  std::vector<std::reference_wrapper<const QuestionPhrase>> subjects;
  for (const QuestionPhrase& phrase : phrases) {
    if (phrase.is_subject) subjects.emplace_back(phrase);
  }
  std::stable_sort(subjects.begin(), subjects.end(),
                   [](const QuestionPhrase& a, const QuestionPhrase& b) { return a.position < b.position; });
  return subjects;
}

std::vector<std::reference_wrapper<const QuestionPhrase>> select_asked_subjects(std::span<const QuestionPhrase> phrases) {
  auto subjects = select_subject_phrases(phrases);
  std::erase_if(subjects, [](const QuestionPhrase& phrase) { return phrase.answer_kind; });
  return subjects;
}

std::uint64_t first_subject_phrase_position(const QuestionProfile& profile) {
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> first_circumstance;
  for (const QuestionPhrase& phrase : profile.phrases) {
    if (!phrase.is_subject) continue;
    const bool circumstance = profile.about_risks && phrase.circumstance;
    std::optional<std::uint64_t>& slot = circumstance ? first_circumstance : first;
    if (!slot || phrase.position < *slot) slot = phrase.position;
  }
  return first.value_or(first_circumstance.value_or(0));
}

}  // namespace tolvaran
