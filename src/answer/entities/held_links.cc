#include "src/answer/entities/held_links.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/held_targets.h"
#include "src/answer/entities/kept_by_words.h"
#include "src/answer/entities/other_word_senses.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/words/sense_names.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// A walk of a few links reaches what a person means ("car sickness", a kind of motion sickness,
// a kind of nausea); further out, broader terms name whole classes ("symptom", "condition")
// that say nothing of the phrase.
constexpr std::size_t kMostLinks = 3;
constexpr std::size_t kMostEntities = 48;
// Facts of one entity read for its links, and for whether remedy facts speak of it.
constexpr std::size_t kLinkFactsRead = 256;
constexpr std::size_t kRemedyFactsRead = 64;
// Senses of the phrase filed under it and a qualifier, walked from beside its own.
constexpr std::size_t kOtherSensesWalked = 8;

bool walks_link(std::string_view relation) {
  return is_broader_term_relation(relation) || is_part_of_relation(relation) || is_sameness_relation(relation) ||
         is_word_form_relation(relation) || is_similarity_relation(relation);
}

// Whether a fact of the entity, of a relation `of_family` takes, speaks of it.
bool spoken_of_by(const ModuleFile& module, std::uint32_t entity_id, bool (*of_family)(std::string_view)) {
  const std::vector<EntityFact> facts = read_entity_facts(module, entity_id, kRemedyFactsRead, kRemedyFactsRead);
  return std::any_of(facts.begin(), facts.end(), [&](const EntityFact& fact) {
    return of_family(relation_name_at(module, fact.relation_index));
  });
}

bool is_remedy_relation_family(std::string_view relation) {
  return is_benefit_relation(relation) || is_caution_relation(relation);
}

bool spoken_of_by_remedy_facts(const ModuleFile& module, std::uint32_t entity_id) {
  return spoken_of_by(module, entity_id, is_remedy_relation_family);
}

bool spoken_of_by_cautions(const ModuleFile& module, std::uint32_t entity_id) {
  return spoken_of_by(module, entity_id, is_caution_relation);
}

bool spoken_of_by_cautions(const KnowledgeBase& base, std::span<const EntityRef> refs) {
  return std::any_of(refs.begin(), refs.end(), [&base](const EntityRef& ref) {
    const ModuleFile* module = base.module_at(ref.module_index);
    return module != nullptr && spoken_of_by_cautions(*module, ref.entity_id);
  });
}

bool spoken_of_by_cautions(const KnowledgeBase& base, const std::string& name) {
  return spoken_of_by_cautions(base, find_phrase_entities(base, name, true));
}

struct Step {
  std::uint64_t module = 0;
  std::uint32_t entity = 0;
  std::size_t from = 0;  // the step it was reached from; itself for a start
  std::uint32_t link = 0;
  std::size_t depth = 0;
  // Reached as the kind of what it was reached from, over a broader-term link.
  bool broader = false;
  // The first word of a kind named by several words ("inflammatory" of "inflammatory disease"),
  // reached by no fact: it walks on only to its own forms in other parts of speech.
  bool modifier = false;
  // Walked from a sense filed under another word ("jittery" as "edgy"), or from another sense of
  // a word a form of the phrase's own reached ("panicky" to "panic" the terror, and so to "panic"
  // the scare).
  bool from_other_word = false;
  // Another sense of the word a form link reached, by no fact of its own.
  bool same_word = false;
  // Reached from the phrase's own entity, not one filed under another word, over word-form links
  // alone: the phrase's word in another part of speech ("edge", "edgy", "edginess").
  bool forms_only = false;
};

// Whether the step's entity, filed under `filed_as`, may be what a remedy fact speaks of under
// its name. A walk from a sense filed under another word is far from the phrase: there a sense
// of the name set apart by a qualifier counts only as a kind reached ("jittery" as "edgy", whose
// jitteriness is a kind of anxiety), not as a form or a likeness ("wake" as "inflame", a form of
// inflammation as arousal, not as swelling).
bool may_stand_for_held(const Step& step, std::string_view filed_as) {
  return !step.from_other_word || step.broader || without_qualifier(filed_as) == filed_as;
}

std::vector<ModuleRow> links_to(std::span<const Step> steps, std::size_t last) {
  std::vector<ModuleRow> links;
  for (std::size_t at = last; steps[at].from != at; at = steps[at].from) {
    if (!steps[at].modifier && !steps[at].same_word) links.push_back({steps[at].module, steps[at].link});
  }
  std::reverse(links.begin(), links.end());
  return links;
}

bool holds_entity(std::span<const Step> steps, std::uint64_t module, std::uint32_t entity) {
  return std::any_of(steps.begin(), steps.end(),
                     [&](const Step& step) { return step.module == module && step.entity == entity; });
}

// The senses a module files under the name of the step at `at`, with or without a qualifier or
// under another word of theirs, as steps at its depth that only a kind they belong to may stand
// for; at most `room` of them.
void add_other_senses_of_word(const KnowledgeBase& base, const std::vector<Step>& steps, std::size_t at,
                              std::size_t room, std::vector<Step>& senses) {
  const Step reached = steps[at];
  const ModuleFile& module = *base.module_at(reached.module);
  const std::string name(without_qualifier(read_entity_name(module, reached.entity)));
  std::vector<EntityRef> refs = find_phrase_entities(base, name, true);
  for (const EntityRef& ref : find_phrase_entities(base, name, false)) refs.push_back(ref);
  for (const EntityRef& ref : find_other_senses(base, name, kOtherSensesWalked)) refs.push_back(ref);
  // And those filed under another word of the sense: "nervousness" the jitteriness.
  for (const EntityRef& ref : find_senses_by_other_words(base, tokenize(name))) refs.push_back(ref);
  for (const EntityRef& ref : refs) {
    if (senses.size() >= room) return;
    if (ref.module_index != reached.module || holds_entity(steps, ref.module_index, ref.entity_id) ||
        holds_entity(senses, ref.module_index, ref.entity_id))
      continue;
    senses.push_back({reached.module, ref.entity_id, at, 0, reached.depth, false, false, true, true});
  }
}

// Walks kept per thread: each reads up to a few thousand fact rows.
constexpr std::size_t kWalksKept = 4096;

// The own name, a qualifier aside, of the first entity `name` names that a remedy fact speaks
// of: "common cold" for "sneezing", "nausea" for "nausea". None when no remedy fact speaks of it.
std::optional<std::string> held_entity_name(const KnowledgeBase& base, const std::string& name) {
  for (const EntityRef& ref : find_phrase_entities(base, name, true)) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module != nullptr && spoken_of_by_remedy_facts(*module, ref.entity_id))
      return std::string(without_qualifier(read_entity_name(*module, ref.entity_id)));
  }
  return std::nullopt;
}

}  // namespace

bool is_spoken_of_by_remedy_facts(const KnowledgeBase& base, const std::string& name) {
  return held_entity_name(base, name).has_value();
}

std::optional<std::string> find_held_entity_name(const KnowledgeBase& base, const std::string& name) {
  return held_entity_name(base, name);
}

namespace {

constexpr std::string_view kParticipleEnding = "ed";

// Where a walk starts: the phrase's own entities and other senses, its plain verb's where it is a
// doing in -ing, the other senses of the names its entities are filed under, and the senses the
// dictionary files under another word of any of those names.
std::vector<Step> starting_steps(const KnowledgeBase& base, std::span<const std::string> words) {
  const std::string phrase = join_tokens(words);
  std::vector<Step> steps;
  const auto start_at = [&](const EntityRef& ref, bool from_other_word) {
    if (base.module_at(ref.module_index) == nullptr || holds_entity(steps, ref.module_index, ref.entity_id)) return;
    steps.push_back({ref.module_index, ref.entity_id, steps.size(), 0, 0, false, false, from_other_word});
  };
  // The word's own sense and its noun reading: "sick" the adjective as well as "the sick".
  for (const bool noun : {true, false}) {
    for (const EntityRef& ref : find_phrase_entities(base, phrase, noun)) start_at(ref, false);
  }
  // Its other senses, which no surface names: "stress (tension)" beside "stress" the accent.
  for (const EntityRef& ref : find_other_senses(base, phrase, kOtherSensesWalked)) start_at(ref, false);
  // A doing in -ing is its plain verb in another form: "worrying" is to worry, whose sense of
  // concern is a kind of anxiety.
  // And a plain verb is its doing in -ing: "gonna puke" is puking, filed as vomiting.
  // A word in -ed that names nothing is its plain verb's result: "bloated" is to bloat.
  if (words.size() == 1) {
    const bool gerund = words.front().ends_with(function_words::kGerundEnding);
    const bool participle = steps.empty() && words.front().ends_with(kParticipleEnding);
    for (const std::string& form :
         gerund || participle ? add_plain_verb_forms(words.front()) : add_gerund_forms(words.front())) {
      const std::size_t before = steps.size();
      for (const bool noun : {true, false}) {
        for (const EntityRef& ref : find_phrase_entities(base, form, noun)) start_at(ref, false);
      }
      if (steps.size() > before) break;
    }
  }
  // A phrase that is another name of its entity ("throw up" of "vomit") is read by that name too.
  std::vector<std::vector<std::string>> names{std::vector<std::string>(words.begin(), words.end())};
  for (std::size_t own = steps.size(), at = 0; at < own; ++at) {
    std::vector<std::string> name =
        tokenize(without_qualifier(read_entity_name(*base.module_at(steps[at].module), steps[at].entity)));
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    for (const EntityRef& ref : find_other_senses(base, join_tokens(name), kOtherSensesWalked)) start_at(ref, false);
    names.push_back(std::move(name));
  }
  // The senses the dictionary files under another word: "jittery" as "edgy", whose form
  // jitteriness is a kind of anxiety.
  for (const std::vector<std::string>& name : names) {
    for (const EntityRef& ref : find_senses_by_other_words(base, name)) start_at(ref, true);
  }
  return steps;
}

std::optional<HeldReach> walk_to_held(const KnowledgeBase& base, std::span<const std::string> words) {
  const std::string phrase = join_tokens(words);
  // A name a remedy module files under another is reached as that entity, by no link:
  // "sneezing" is another name of the common cold, whose facts say "cold".
  if (const std::optional<std::string> held = held_entity_name(base, phrase)) {
    if (held->empty() || *held == phrase) return std::nullopt;
    return HeldReach{*held, {}};
  }

  std::vector<Step> steps = starting_steps(base, words);
  const auto seen = [&steps](std::uint64_t module, std::uint32_t entity) { return holds_entity(steps, module, entity); };
  // What a remedy module speaks of is known by its entity in every module, whatever name the
  // module files it under: the dictionary's "wakefulness" sense is the "sleeplessness" a herbal
  // module holds as another name of insomnia.
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  for (std::size_t at = 0; at < steps.size(); ++at) {
    if (const auto held = targets->held_name(steps[at].module, steps[at].entity))
      return HeldReach{std::string(*held), {}};
  }
  // The name a remedy module files each name reached under, by name, each looked up once.
  std::unordered_map<std::string, std::optional<std::string>> held_as;
  const auto held_name_of = [&](const std::string& name) -> const std::optional<std::string>& {
    auto [known, added] = held_as.try_emplace(name);
    if (added && !name.empty()) known->second = held_entity_name(base, name);
    return known->second;
  };
  const auto is_spoken_of = [&](const std::string& name) { return held_name_of(name).has_value(); };
  // A name reached is asked by the name its remedy module files it under: "bloat", by way of
  // "bloated", is indigestion.
  const auto reached = [&](const std::string& name, std::vector<ModuleRow> links) {
    const std::optional<std::string>& held = held_name_of(name);
    return HeldReach{held && !held->empty() ? *held : name, std::move(links)};
  };
  std::vector<Step> other_senses;                   // of the words the phrase's forms reach
  // Those senses, and the phrase's word in other parts of speech, walk beside the entities the
  // links reach, not in their place; the forms up to a cap of their own.
  std::size_t other_senses_walked = 0;
  std::size_t forms_walked = 0;
  const auto has_room = [&] { return steps.size() - other_senses_walked - forms_walked < kMostEntities; };
  // Breadth first, so that the nearest entity spoken of is the one reached.
  for (std::size_t at = 0; at < steps.size(); ++at) {
    if (steps[at].depth > 0 && !other_senses.empty()) {
      steps.insert(steps.end(), other_senses.begin(), other_senses.end());
      other_senses_walked += other_senses.size();
      other_senses.clear();
    }
    const Step step = steps[at];
    const ModuleFile& module = *base.module_at(step.module);
    // The phrase's own entity may be filed under another of its names ("anaemia" under "anemia").
    const std::string filed_as = read_entity_name(module, step.entity);
    std::string name(without_qualifier(filed_as));
    if ((step.depth > 0 || name != phrase) && may_stand_for_held(step, filed_as) && is_spoken_of(name))
      return reached(name, links_to(steps, at));
    // The phrase's word in other parts of speech is walked no further than the rest, but the kind
    // of its last form is still known by its name: "restless", "restlessness", "anxious",
    // "jitteriness", a kind of anxiety.
    const bool last = step.depth >= kMostLinks;
    if (last && !step.forms_only) continue;
    for (const EntityFact& fact : read_entity_facts(module, step.entity, kLinkFactsRead, 0)) {
      const std::string_view relation = relation_name_at(module, fact.relation_index);
      if (last) {
        if (!is_broader_term_relation(relation)) continue;
        std::string kind(without_qualifier(read_entity_name(module, fact.other_id)));
        if (!is_spoken_of(kind)) continue;
        steps.push_back({step.module, fact.other_id, at, fact.fact_id, step.depth + 1, true});
        return reached(kind, links_to(steps, steps.size() - 1));
      }
      // Senses similar to a similar sense drift far from the phrase ("airsick", "ill", "autistic").
      const bool walks = step.modifier ? is_word_form_relation(relation)
                                       : walks_link(relation) && (step.depth == 0 || !is_similarity_relation(relation));
      if (!walks || seen(step.module, fact.other_id)) continue;
      const bool forms_only =
          !step.from_other_word && (step.depth == 0 || step.forms_only) && is_word_form_relation(relation);
      const Step next{step.module,
                      fact.other_id,
                      at,
                      fact.fact_id,
                      step.depth + 1,
                      is_broader_term_relation(relation),
                      false,
                      step.from_other_word,
                      false,
                      forms_only};
      // Known at once, though the walk may hold no more entities to walk on from.
      const auto held = targets->held_name(step.module, fact.other_id);
      if (held && (!step.from_other_word || may_stand_for_held(next, read_entity_name(module, fact.other_id)))) {
        steps.push_back(next);
        return HeldReach{std::string(*held), links_to(steps, steps.size() - 1)};
      }
      if (next.forms_only && forms_walked < kMostEntities) {
        ++forms_walked;
      } else if (!has_room()) {
        // Where the walk holds no more entities, the kind of a form of the phrase's word is still
        // known by its name: "edgy" is a form of "edge", "jitteriness" of "edgy", and
        // jitteriness a kind of "anxiety (emotion)". Kinds further out drift ("pain" as upset, a
        // form of discomfiture, a kind of anxiety).
        const bool kind_of_form = next.broader && !step.from_other_word && (step.depth == 0 || step.forms_only);
        const std::string kind_filed_as = kind_of_form ? read_entity_name(module, fact.other_id) : std::string();
        std::string kind(without_qualifier(kind_filed_as));
        if (kind_of_form && may_stand_for_held(next, kind_filed_as) && is_spoken_of(kind)) {
          steps.push_back(next);
          return reached(kind, links_to(steps, steps.size() - 1));
        }
        continue;
      }
      steps.push_back(next);
      // The phrase's word in another part of speech has that word's every sense: "panicky" is a
      // form of "panic" the terror, and "panic" the scare is a kind of anxiety. They are walked
      // after the entities the phrase's own links reach.
      // So has the phrase's kind: "jitters" is a kind of "nerves" the psychological state, and
      // "nervousness" the jitteriness is a kind of anxiety.
      if (step.depth == 0 && !step.from_other_word &&
          (is_word_form_relation(relation) || is_broader_term_relation(relation)))
        add_other_senses_of_word(base, steps, steps.size() - 1, kOtherSensesWalked, other_senses);
    }
    // A kind named by what marks it ("arthritis is a kind of inflammatory disease") reaches what
    // its first word is a form of: inflammation.
    const std::vector<std::string> name_words = tokenize(name);
    if (step.broader && name_words.size() > 1 && has_room()) {
      if (const std::optional<std::uint32_t> first = find_entity_by_surface(module, name_words.front());
          first && !seen(step.module, *first))
        steps.push_back({step.module, *first, at, 0, step.depth, false, true, step.from_other_word});
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<HeldReach> find_held_by_links(const KnowledgeBase& base, std::span<const std::string> words) {
  if (words.empty()) return std::nullopt;
  thread_local KeptByWords<std::optional<HeldReach>> kept(kWalksKept);
  return kept.get(base, words, [&] { return walk_to_held(base, words); });
}

std::optional<HeldReach> find_held_by_other_words(const KnowledgeBase& base, std::span<const std::string> words) {
  if (words.size() != 2 || !find_phrase_entities(base, join_tokens(words), true).empty()) return std::nullopt;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (const EntityRef& ref : find_senses_by_other_words(base, words.subspan(i, 1))) {
      const ModuleFile* module = base.module_at(ref.module_index);
      if (module == nullptr) continue;
      const std::string name(without_qualifier(read_entity_name(*module, ref.entity_id)));
      if (name.empty() || name == words[i] || tokenize(name).size() != 1) continue;
      const std::string& other = words[1 - i];
      const std::string apart = i == 0 ? name + " " + other : other + " " + name;
      // Written as one word too: the dictionary's "stomachache".
      const std::string together = i == 0 ? name + other : other + name;
      for (const std::string& text : {apart, together}) {
        if (is_spoken_of_by_remedy_facts(base, text)) return HeldReach{text, {}};
        if (find_phrase_entities(base, text, true).empty()) continue;
        if (std::optional<HeldReach> reach = find_held_by_links(base, tokenize(text))) return reach;
      }
    }
  }
  return std::nullopt;
}

std::optional<HeldReach> find_caution_by_holders(const KnowledgeBase& base, std::span<const std::string> words) {
  if (words.empty()) return std::nullopt;
  const std::vector<EntityRef> refs = find_phrase_entities(base, join_tokens(words), true);
  if (spoken_of_by_cautions(base, refs)) return std::nullopt;
  // A thing named by what it is made of ("garlic bread", "ginger capsules") shares its cautions.
  if (words.size() > 1) {
    for (const std::string& word : words.first(words.size() - 1)) {
      if (!is_stopword(word) && spoken_of_by_cautions(base, word)) return HeldReach{word, {}};
    }
  }
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    for (const EntityFact& fact : read_entity_facts(*module, ref.entity_id, kLinkFactsRead, kLinkFactsRead)) {
      const std::string_view relation = relation_name_at(*module, fact.relation_index);
      const bool held = fact.outgoing ? is_held_relation(relation) : is_holding_relation(relation);
      if (!held) continue;
      // The holder's cautions may stand in another module, under its name.
      std::string name(without_qualifier(read_entity_name(*module, fact.other_id)));
      if (!name.empty() && spoken_of_by_cautions(base, name))
        return HeldReach{std::move(name), {ModuleRow{ref.module_index, fact.fact_id}}};
    }
  }
  return std::nullopt;
}

}  // namespace tolvaran
