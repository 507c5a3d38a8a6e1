#include "src/answer/retrieval/fact_retrieval.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/question/intent_rules.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/question/relation_phrase.h"
#include "src/answer/question/searched_words.h"
#include "src/answer/facts/module_row.h"
#include "src/answer/facts/supporting_facts.h"
#include "src/answer/scoring/candidate_scoring.h"
#include "src/answer/scoring/contents_leads.h"
#include "src/answer/facts/other_word_relations.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/scoring/question_leads.h"
#include "src/answer/scoring/rank_trace.h"
#include "src/answer/scoring/score_order.h"
#include "src/answer/scoring/sense_order.h"
#include "src/answer/scoring/two_sided_leads.h"
#include "src/answer/selection/fact_selection.h"
#include "src/answer/selection/mirrored_links.h"
#include "src/modules/row_lookups.h"
#include "src/search/module_search.h"

namespace tolvaran {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<std::int64_t> keyword_search_nanoseconds{0};

void count_keyword_search(Clock::duration spent) {
  keyword_search_nanoseconds.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count(),
                                       std::memory_order_relaxed);
}

struct FactCandidate {
  std::uint64_t module;
  float score;
  std::uint32_t fact_id;
};

std::string_view relation_name_of(const ModuleFile& module, std::int16_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= module.relation_names.size()) return {};
  return module.relation_names[static_cast<std::size_t>(index)];
}

// The facts of the entity: those it is the subject of (by their range in the fact table),
// then those it is the object of (its id list).
std::vector<std::uint32_t> entity_fact_ids(const ModuleFile& module, std::uint32_t entity_id) {
  std::vector<std::uint32_t> ids;
  if (entity_id != qem::kNoEntity) {
    const std::uint32_t first = find_first_fact_of_entity(module, entity_id);
    const std::uint32_t end = std::max(first, find_first_fact_of_entity(module, entity_id + 1));
    for (std::uint32_t id = first; id < end && ids.size() < kSubjectRangeIds; ++id) ids.push_back(id);
  }
  for (std::uint32_t id : read_id_list(module, entity_id, kObjectListIds)) ids.push_back(id);
  return ids;
}

std::vector<SupportingFact> entity_road(const KnowledgeBase& kb, std::size_t limit, std::span<const EntityRef> refs,
                                        const std::optional<std::string>& hint) {
  std::vector<FactCandidate> candidates;
  const std::optional<std::string> left_out = left_out_relation(find_other_word_relations(kb), hint);
  for (const EntityRef& ref : refs) {
    if (ref.module_index >= kb.modules.size()) continue;
    const ModuleFile& module = *kb.modules[ref.module_index];
    for (std::uint32_t id : entity_fact_ids(module, ref.entity_id)) {
      const auto row = read_fact_row(module, id);
      if (!row) continue;
      const std::string_view relation = relation_name_of(module, row->relation_index);
      if (relation == left_out) continue;
      float score = 5.0f + 2.0f * row->confidence;
      if (hint && relation == *hint) score += 4.0f;
      candidates.push_back({ref.module_index, score, id});
    }
  }
  sort_by_score_descending(candidates, [](const FactCandidate& c) { return c.score; });

  std::vector<SupportingFact> facts;
  if (limit == 0) return facts;
  std::unordered_set<std::string> asked;  // the named entities, lower-cased
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = kb.module_at(ref.module_index);
    if (module != nullptr) asked.insert(to_lower(read_entity_name(*module, ref.entity_id)));
  }
  const auto is_asked = [&asked](const SupportingFact& fact) { return asked.contains(to_lower(fact.subject)); };
  std::vector<ClaimWords> claims;  // of each fact kept
  std::unordered_set<std::uint64_t> seen;
  std::size_t remaining = limit;
  for (const FactCandidate& candidate : candidates) {
    if (remaining == 0) break;
    if (!seen.insert(candidate.module << 32 | candidate.fact_id).second) continue;
    --remaining;  // spent even when the fact cannot be built
    auto fact = build_supporting_fact(kb, candidate.module, candidate.fact_id, candidate.score, true);
    if (!fact) continue;
    ClaimWords claim = describe_claim(fact->statement, fact->subject, fact->object);
    // A link already stated from its other end is stated once, by the named entity if either.
    std::size_t mirror = 0;
    while (mirror < facts.size() && !is_mirrored_link({facts[mirror], claims[mirror]}, {*fact, claim})) ++mirror;
    if (mirror == facts.size()) {
      facts.push_back(std::move(*fact));
      claims.push_back(std::move(claim));
      continue;
    }
    ++remaining;
    if (is_asked(*fact) && !is_asked(facts[mirror])) {
      fact->score = std::max(fact->score, facts[mirror].score);
      facts[mirror] = std::move(*fact);
      claims[mirror] = std::move(claim);
    }
  }
  return facts;
}

// The side of the facts that a lone subject phrase should match, by intent.
std::uint8_t subject_role(const QuestionProfile& profile) {
  if (select_subject_phrases(profile.phrases).size() != 1 || profile.relation_hint) return 2;
  switch (profile.intent) {
    case QuestionIntent::General: return 1;
    case QuestionIntent::Effect: return profile.seeks_remedy ? 0 : 1;
    case QuestionIntent::Cause: return 2;
    case QuestionIntent::Source: return profile.asks_contents ? 1 : 0;
    case QuestionIntent::Risk: return profile.seeks_remedy ? 0 : 1;
    case QuestionIntent::Definition: return 1;
    case QuestionIntent::Amount: return 2;
  }
  return 2;
}

SearchEntry query_phrase(const QuestionPhrase& phrase, std::uint8_t role) {
  SearchEntry entry;
  const std::size_t n = std::min(phrase.words.size(), phrase.alternatives.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string> variants;
    for (const std::string& term : phrase.alternatives[i])
      if (term != phrase.words[i]) variants.push_back(term);
    std::sort(variants.begin(), variants.end());  // the sets' order is random
    std::vector<std::string>& terms = entry.words.emplace_back();
    terms.push_back(phrase.words[i]);
    std::move(variants.begin(), variants.end(), std::back_inserter(terms));
  }
  entry.weight = phrase.weight;
  entry.required = phrase.is_subject;
  entry.phrase_field = phrase.is_subject ? role : 2;
  return entry;
}

// The facts of the named entities that no usable search index answers for: those of modules
// whose index was refused when the modules were opened or has failed since. Each fact once.
std::vector<ModuleRow> facts_without_index(const KnowledgeBase& kb, std::span<const EntityRef> refs) {
  std::vector<bool> indexed(kb.modules.size(), false);
  const SearchIndexSet& set = *kb.search_indexes;
  for (std::size_t i = 0; i < set.indexes().size(); ++i) {
    const auto position = kb.index_positions.find(set.indexes()[i].name);
    if (set.usable(i) && position != kb.index_positions.end() && position->second < indexed.size())
      indexed[position->second] = true;
  }
  std::vector<ModuleRow> facts;
  ModuleRowSet seen;
  for (const EntityRef& ref : refs) {
    const ModuleFile* module = kb.module_at(ref.module_index);
    if (module == nullptr || indexed[ref.module_index]) continue;
    for (const std::uint32_t id : entity_fact_ids(*module, ref.entity_id)) {
      const ModuleRow row{ref.module_index, id};
      if (seen.insert(row).second) facts.push_back(row);
    }
  }
  return facts;
}

// The facts of what the subjects read as nouns name ("a bear": the animal that a dictionary files
// apart from the verb "bear"), that the hits do not hold: the search ranks facts by their words,
// and the word's other senses may crowd them out.
std::vector<ModuleRow> noun_reading_facts(const KnowledgeBase& kb, const QuestionProfile& profile,
                                          std::span<const SearchHit> hits) {
  std::vector<ModuleRow> facts;
  ModuleRowSet seen;
  for (const SearchHit& hit : hits) {
    if (const auto found = kb.index_positions.find(hit.module); found != kb.index_positions.end())
      seen.insert({found->second, hit.fact_id});
  }
  for (const QuestionPhrase& phrase : profile.phrases) {
    if (!phrase.is_subject || !phrase.noun) continue;
    for (const EntityRef& ref : phrase.noun_readings) {
      const ModuleFile* module = kb.module_at(ref.module_index);
      if (module == nullptr) continue;
      for (const std::uint32_t id : entity_fact_ids(*module, ref.entity_id)) {
        const ModuleRow row{ref.module_index, id};
        if (seen.insert(row).second) facts.push_back(row);
      }
    }
  }
  return facts;
}

// The facts of the entities that the question's one subject names, that the hits do not hold:
// the search ranks facts by their words, so that the many facts that merely hold the word ("Sinornis
// is a kind of bird", "Abrocoma is a kind of mammal genus") may crowd out the entity's own ("A
// bird is a kind of vertebrate"), and an entity filed under another name ("tributary" under the
// stream "feeder (branch)", "upset stomach" under "indigestion", "capital of spain" under
// "Madrid") has statements that name it by its own words, which the search misses. A subject
// that only names the kind of the answer ("what city") is none. Subjects that each name one
// entity are that one subject: "runny nose and sneezing" both name a cold.
std::vector<ModuleRow> subject_entity_facts(const KnowledgeBase& kb, const QuestionProfile& profile,
                                            const std::vector<ModuleRow>& known) {
  const auto subjects = select_asked_subjects(profile.phrases);
  if (subjects.empty() || profile.two_sided) return {};
  std::vector<EntityRef> shared = subjects.front().get().entities;
  for (const QuestionPhrase& other : std::span(subjects).subspan(1)) {
    std::erase_if(shared, [&other](const EntityRef& ref) {
      return std::find(other.entities.begin(), other.entities.end(), ref) == other.entities.end();
    });
  }
  std::vector<ModuleRow> facts;
  ModuleRowSet seen(known.begin(), known.end());
  for (const EntityRef& ref : shared) {
    const ModuleFile* module = kb.module_at(ref.module_index);
    if (module == nullptr) continue;
    for (const std::uint32_t id : entity_fact_ids(*module, ref.entity_id)) {
      const ModuleRow row{ref.module_index, id};
      if (seen.insert(row).second) facts.push_back(row);
    }
  }
  return facts;
}

// Searches the module indexes for the profile's phrases and ranks the hits, with the facts of
// the named entities of modules that no usable index answers for. None when no index is searched
// any more (the last one failed during this search): the question then takes the entity road,
// as a knowledge base without indexes does.
std::optional<std::vector<SupportingFact>> search_keywords(const KnowledgeBase& kb, std::string_view question,
                                                           const QuestionProfile& profile, std::size_t limit,
                                                           const std::optional<std::string>& hint,
                                                           std::span<const EntityRef> entity_refs,
                                                           Clock::time_point plan_start) {
  SearchRequest request;
  const std::uint8_t role = subject_role(profile);
  for (const QuestionPhrase& phrase : profile.phrases) request.entries.push_back(query_phrase(phrase, role));
  request.relation_text = hint;
  request.relation_names = collect_intent_relations(kb, profile);
  std::sort(request.relation_names.begin(), request.relation_names.end());
  request.relation_names.erase(std::unique(request.relation_names.begin(), request.relation_names.end()),
                               request.relation_names.end());
  if (auto left_out = left_out_relation(find_other_word_relations(kb), hint, asks_meaning(profile)))
    request.excluded_relations.push_back(std::move(*left_out));
  request.limit = kHitsPerModule;

  const auto fetch_start = Clock::now();
  std::vector<SearchHit> hits = search_all_modules(*kb.search_indexes, request);
  if (!kb.search_indexes->any_usable()) return std::nullopt;
  const auto rank_start = Clock::now();
  count_keyword_search(rank_start - fetch_start);

  float max_hit_score = 0.0f;
  for (const SearchHit& hit : hits)
    if (!std::isnan(hit.score)) max_hit_score = std::max(max_hit_score, hit.score);
  max_hit_score = std::max(max_hit_score, 1e-6f);
  const bool trace = rank_trace_enabled();

  std::vector<ScoredFact> scored;
  std::vector<ModuleRow> extra = facts_without_index(kb, entity_refs);
  for (const ModuleRow& row : noun_reading_facts(kb, profile, hits)) {
    if (std::find(extra.begin(), extra.end(), row) == extra.end()) extra.push_back(row);
  }
  std::vector<ModuleRow> known = extra;
  for (const SearchHit& hit : hits) {
    if (const auto found = kb.index_positions.find(hit.module); found != kb.index_positions.end())
      known.push_back({found->second, hit.fact_id});
  }
  for (ModuleRow& row : subject_entity_facts(kb, profile, known)) extra.push_back(row);
  CandidateScores scores = score_candidate_facts(std::move(hits), kb, profile, max_hit_score, std::move(extra));
  while (auto next = scores.next()) scored.push_back(std::move(*next));
  sort_by_score_descending(scored, [](const ScoredFact& s) { return s.fact.score; });
  order_by_sense_use(scored, profile);
  lead_with_both_sides(scored, profile);
  lead_with_contents(scored, profile);
  lead_with_taken_holders(scored, profile, kb);
  lead_with_most_named(scored, profile);
  lead_with_entity_name(scored, profile);
  lead_with_cautions(scored, profile);
  const auto rank_end = Clock::now();

  if (trace) {
    const std::string text = format_rank_trace(question, profile,
                                               {fetch_start - plan_start, rank_start - fetch_start, rank_end - rank_start},
                                               scored);
    print_console_text(ConsoleStream::error, text);
  }
  return select_answer_facts(kb, std::move(scored), limit, profile.phrases);
}

// The entities that the profile's subject phrases name, in phrase order, each once.
std::vector<EntityRef> subject_entities(const QuestionProfile& profile) {
  std::vector<EntityRef> refs;
  for (const QuestionPhrase& phrase : select_subject_phrases(profile.phrases)) {
    for (const EntityRef& ref : phrase.entities)
      if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
  }
  return refs;
}

bool sides_differ(const QuestionProfile& profile) {
  const auto sides = select_subject_phrases(profile.phrases);
  return sides.size() == 2 && sides[0].get().words != sides[1].get().words;
}

// The keyword road, with two ways out of an empty answer when the question names entities the
// modules hold: the entities' own names when the question used other names of theirs, then
// the entities' facts read from the tables (their module may carry no search index).
std::optional<std::vector<SupportingFact>> keyword_road(const KnowledgeBase& kb, std::string_view question,
                                                        std::size_t limit, std::span<const EntityRef> entity_refs,
                                                        const QuestionProfile* given) {
  const auto plan_start = Clock::now();
  const QuestionProfile asked = given ? *given : profile_question(kb, question);
  // Each side of a two-sided question brings its own facts: "flu" in "cold vs flu" names
  // "influenza", whose facts never say "flu", while the other side's facts would fill the
  // answer. Not where both sides would then name one entity ("frog vs toad", "toad" being
  // another word of the frog's): their words tell them apart.
  std::optional<QuestionProfile> named = asked_by_entity_names(asked);
  const bool sides_named = asked.two_sided && named && sides_differ(*named);
  const QuestionProfile& profile = sides_named ? *named : asked;
  const std::optional<std::string> hint = profile.relation_hint;
  std::optional<std::vector<SupportingFact>> facts =
      search_keywords(kb, question, profile, limit, hint, entity_refs, plan_start);
  if (!facts || !facts->empty() || limit == 0) return facts;

  const std::vector<EntityRef> subjects = subject_entities(profile);
  if (subjects.empty()) return facts;
  if (!sides_named && named) {
    facts = search_keywords(kb, question, *named, limit, hint, entity_refs, Clock::now());
    if (!facts || !facts->empty()) return facts;
  }
  facts = entity_road(kb, limit, subjects, hint);
  if (rank_trace_enabled())
    print_console_text(ConsoleStream::error,
                       fmt::format("   no keyword hits: {} facts of {} named entities\n", facts->size(), subjects.size()));
  return facts;
}

}  // namespace

std::chrono::nanoseconds keyword_search_time() {
  return std::chrono::nanoseconds(keyword_search_nanoseconds.load(std::memory_order_relaxed));
}

Result<std::vector<SupportingFact>> retrieve_facts(const KnowledgeBase& kb, std::string_view question,
                                                   std::size_t limit, std::span<const EntityRef> entity_refs,
                                                   const QuestionProfile* profile) {
  if (kb.search_indexes && kb.search_indexes->any_usable()) {
    if (auto facts = keyword_road(kb, question, limit, entity_refs, profile)) return std::move(*facts);
  }
  std::optional<std::string> hint;
  if (auto phrase = find_relation_phrase(kb, question_words(question))) hint = std::move(phrase->relation);
  return entity_road(kb, limit, entity_refs, hint);
}

}  // namespace tolvaran
