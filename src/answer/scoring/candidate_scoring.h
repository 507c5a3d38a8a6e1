#pragma once
// Scoring keyword-search hits against a question: each usable hit becomes a ScoredFact whose
// score is the sum of its named components (all but the sense penalty, which order_by_sense_use
// gives once every fact is scored). Also lists the relation names that fit the
// question's intent, for the search request.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "src/answer/question/intent_rules.h"
#include "src/answer/question/question_profile.h"
#include "src/answer/facts/module_row.h"
#include "src/answer/scoring/asked_senses.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/other_word_relations.h"
#include "src/answer/scoring/phrase_term_index.h"
#include "src/answer/scoring/scored_fact.h"
#include "src/answer/scoring/sense_order.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/row_lookups.h"
#include "src/search/search_types.h"

namespace tolvaran {

// Every non-empty relation name of every loaded module for which relation_fits_intent holds,
// module by module, each module's names in table order. Repeats across modules stay.
std::vector<std::string> collect_intent_relations(const KnowledgeBase& kb, const QuestionProfile& profile);

// The scored facts of a hit list, one per usable hit, in hit order, produced on demand, then
// those of `unindexed` (facts of modules that no search index answers for, as if found with
// score 0). A hit is usable when its index name maps to a loaded module and the fact can be
// built. Holds references to the knowledge base and the profile, which must outlive it. Each
// entity name is read and tokenised once per object.
class CandidateScores {
 public:
  CandidateScores(std::vector<SearchHit> hits, const KnowledgeBase& kb, const QuestionProfile& profile,
                  float max_hit_score, std::vector<ModuleRow> unindexed = {})
      : hits_(std::move(hits)),
        unindexed_(std::move(unindexed)),
        kb_(kb),
        profile_(profile),
        index_(profile.phrases),
        names_(index_),
        other_words_(find_other_word_relations(kb)),
        left_out_(left_out_relation(other_words_, profile.relation_hint, asks_meaning(profile))),
        other_words_for_meaning_(!left_out_ && left_out_relation(other_words_, profile.relation_hint)),
        word_senses_(profile),
        max_hit_score_(max_hit_score) {
    judge_asked_senses();
  }
  // The name cache refers to the index inside the object.
  CandidateScores(const CandidateScores&) = delete;
  CandidateScores& operator=(const CandidateScores&) = delete;

  // Consumes hits until one is usable; nothing once the hits run out.
  std::optional<ScoredFact> next();

 private:
  // A fact that one word is another word for the other joins an entity to itself: its two
  // words stand for its two sides. None for every other fact.
  std::optional<std::pair<NameWords, NameWords>> other_word_sides(const FactRow& row, const SupportingFact& fact) const;
  // Whether the entity or its broader terms reach the kind the question asks for; each entity
  // judged once (a question has one kind asked).
  bool reaches_kind(const ModuleFile& module, std::uint64_t position, std::uint32_t entity_id,
                    std::span<const std::string> kind);
  // The entity's words, or the asked word's where its module files the word under the entity.
  const NameWords& words_as_asked(const NameWords& entity, std::uint64_t position, std::uint32_t entity_id);
  // Judges the senses that the hits name of a copular question's first subject by the kind it
  // names, and of a subject read as a noun by its noun readings (AskedSenses).
  void judge_asked_senses();

  std::vector<SearchHit> hits_;
  std::vector<ModuleRow> unindexed_;
  std::size_t next_hit_ = 0;  // counts the hits, then the unindexed facts
  const KnowledgeBase& kb_;
  const QuestionProfile& profile_;
  PhraseTermIndex index_;  // of the profile's phrases as they are at construction
  NameWordsCache names_;   // of the subjects and objects of the hits scored so far
  OtherWordRelations other_words_;
  std::optional<std::string> left_out_;  // the relation whose facts the question leaves out
  bool other_words_for_meaning_;         // other-word facts answer only as what a word means
  AskedWordSenses word_senses_;
  std::optional<NameWords> asked_word_;  // the words of word_senses_.word(), read on first use
  ModuleRowMap<bool> kinds_reached_;     // per entity, whether it reaches the kind asked
  float max_hit_score_;
  // The senses judged for a phrase (by its index in the profile), at most one judge a phrase.
  std::vector<std::pair<std::size_t, AskedSenses>> asked_senses_;
};

// `max_hit_score` is the largest hit score, at least 1e-6. The profile's ordinary phrases
// carry their variant terms as alternatives.
inline CandidateScores score_candidate_facts(std::vector<SearchHit> hits, const KnowledgeBase& kb,
                                             const QuestionProfile& profile, float max_hit_score,
                                             std::vector<ModuleRow> unindexed = {}) {
  return CandidateScores(std::move(hits), kb, profile, max_hit_score, std::move(unindexed));
}

}  // namespace tolvaran
