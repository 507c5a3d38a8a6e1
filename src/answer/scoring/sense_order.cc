#include "src/answer/scoring/sense_order.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/scoring/score_order.h"
#include "src/answer/words/sense_names.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Per natural log of how many times less a sense is used than the one the word names: a sense
// used a third as often loses 0.33, less than a fact that fits the question's relation gains
// over one that does not (0.5), so "Light is the opposite of heavy" of a sense of heavy used a
// third as often stays before "Heavy is similar to hefty"; a sense used a tenth as often loses
// 0.69, more than the words "another word" that a statement shares with the question bring
// together with the citations' evidence bonus against the most used sense.
constexpr float kSenseUseWeight = 0.1f;
// A fact about other words only, and the least used senses: more than the citations' evidence
// bonus (0.5), so that such a fact stays behind the word's own facts of equal score.
constexpr float kOtherWordsPenalty = 1.0f;

// What the facts of one module say of the senses they speak of.
struct ModuleSenses {
  ModuleRowMap<std::uint32_t> uses;  // per sense, its largest count (0: none counted)
  std::uint32_t named_uses = 0;      // of the sense the word names
  std::uint32_t most_uses = 0;
};

float penalty_of(const ModuleSenses& senses, const SpokenSense& spoken, std::uint64_t module) {
  if (!spoken.entity) return kOtherWordsPenalty;
  if (spoken.named) return 0.0f;
  const std::uint32_t reference = std::max(senses.named_uses > 0 ? senses.named_uses : senses.most_uses, 1u);
  const auto found = senses.uses.find(ModuleRow{module, *spoken.entity});
  const std::uint32_t uses = std::max(found == senses.uses.end() ? 0u : found->second, 1u);
  if (uses >= reference) return 0.0f;
  const float ratio = static_cast<float>(reference) / static_cast<float>(uses);
  return std::min(kSenseUseWeight * std::log(ratio), kOtherWordsPenalty);
}

}  // namespace

AskedWordSenses::AskedWordSenses(const QuestionProfile& profile) {
  const auto subjects = select_asked_subjects(profile.phrases);
  if (subjects.size() != 1 || profile.two_sided || profile.about_risks) return;
  const QuestionPhrase& phrase = subjects.front();
  std::string word = to_lower(join_tokens(phrase.words));
  if (word.empty()) return;
  for (const EntityRef& ref : phrase.entities) named_.insert({ref.module_index, ref.entity_id});
  word_ = std::move(word);
  bare_name_ = is_bare_name(phrase.words);
}

bool AskedWordSenses::files_word_under(std::uint64_t module, std::uint32_t entity_id, std::string_view name) const {
  // Words that are the entity's own name, its qualifier too ("ottawa national capital"), name
  // it by that name.
  return bare_name_ && named_.contains(ModuleRow{module, entity_id}) && !names_sense_of(name, *word_) &&
         join_tokens(tokenize(name)) != *word_;
}

SpokenSense AskedWordSenses::judge(const FactSides& fact) const {
  SpokenSense spoken;
  if (!word_ || fact.others_word_form) return spoken;
  const auto is_sense = [&](std::uint32_t id, std::string_view name) {
    return names_sense_of(name, *word_) || named_.contains(ModuleRow{fact.module, id});
  };
  if (fact.other_word_of_asked || is_sense(fact.subject_id, fact.subject_name)) {
    spoken.entity = fact.subject_id;
    spoken.uses = fact.evidence;
  } else if (is_sense(fact.object_id, fact.object_name)) {
    spoken.entity = fact.object_id;
  }
  if (spoken.entity) spoken.named = named_.contains(ModuleRow{fact.module, *spoken.entity});
  return spoken;
}

void order_by_sense_use(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  const auto subjects = select_asked_subjects(profile.phrases);
  if (subjects.size() != 1 || profile.two_sided || profile.about_risks) return;
  if (subjects.front().get().sense_fixed) {
    std::erase_if(scored, [](const ScoredFact& fact) { return fact.spoken_sense.entity && !fact.spoken_sense.named; });
  }
  std::unordered_map<std::uint64_t, ModuleSenses> modules;
  for (const ScoredFact& fact : scored) {
    const SpokenSense& spoken = fact.spoken_sense;
    ModuleSenses& senses = modules[fact.module_position];
    if (!spoken.entity) continue;
    std::uint32_t& uses = senses.uses[ModuleRow{fact.module_position, *spoken.entity}];
    uses = std::max(uses, spoken.uses);
    if (spoken.named) senses.named_uses = std::max(senses.named_uses, spoken.uses);
    senses.most_uses = std::max(senses.most_uses, spoken.uses);
  }
  bool changed = false;
  for (ScoredFact& fact : scored) {
    const ModuleSenses& senses = modules[fact.module_position];
    if (senses.uses.empty()) continue;
    fact.sense = penalty_of(senses, fact.spoken_sense, fact.module_position);
    if (fact.sense == 0.0f) continue;
    fact.fact.score = sum_components(fact);
    changed = true;
  }
  if (changed) sort_by_score_descending(scored, [](const ScoredFact& s) { return s.fact.score; });
}

}  // namespace tolvaran
