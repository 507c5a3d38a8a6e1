/*
 * Finds the entities whose other-word facts end in "for" and the given words. A keyword search
 * proposes facts, and each hit is then read from its module and checked by its relation, its ends
 * and the wording of its statement. Results, empty ones too, are kept per thread.
 */
#include "src/answer/entities/other_word_senses.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "src/answer/entities/kept_by_words.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/facts/supporting_facts.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"
#include "src/search/module_search.h"
#include "src/search/search_index_set.h"

namespace tolvaran {
namespace {

// Hits that the checks below reject use up this limit too, so a common word may yield fewer senses
// than the modules hold.
constexpr std::size_t kOtherWordHits = 32;
// "Pill is another word for tablet": the words stand last, after "for".
constexpr std::string_view kFor = "for";

bool ends_with_other_word(std::span<const std::string> statement, std::span<const std::string> words) {
  // The statement must be longer than the words to have a token before them: with "tablet", the
  // six tokens of "pill is another word for tablet" have "for" at index 4.
  if (statement.size() <= words.size()) return false;
  return std::equal(words.rbegin(), words.rend(), statement.rbegin()) &&
         statement[statement.size() - words.size() - 1] == kFor;
}

std::vector<EntityRef> search_senses_by_other_words(const KnowledgeBase& base, std::span<const std::string> words) {
  std::vector<EntityRef> senses;
  SearchRequest request;
  SearchEntry entry;
  for (const std::string& word : words) entry.words.push_back({word});
  entry.required = true;
  request.entries.push_back(std::move(entry));
  for (const ModuleHandle& module : base.modules) {
    if (!module) continue;
    for (const std::string& name : module->relation_names) {
      if (is_sameness_relation(name)) request.relation_names.push_back(name);
    }
  }
  // No hit could pass the relation check below, so the search is spared.
  if (request.relation_names.empty()) return senses;
  request.limit = kOtherWordHits;
  for (const SearchHit& hit : search_all_modules(*base.search_indexes, request)) {
    const auto position = base.index_positions.find(hit.module);
    if (position == base.index_positions.end()) continue;
    const ModuleFile* module = base.module_at(position->second);
    const std::optional<FactRow> row = module != nullptr ? read_fact_row(*module, hit.fact_id) : std::nullopt;
    // Only a fact with the same entity at both ends gives a sense, so either id would serve as the
    // result.
    if (!row || row->relation_index < 0 || row->subject_id != row->object_id) continue;
    if (!is_sameness_relation(relation_name_at(*module, static_cast<std::uint16_t>(row->relation_index)))) continue;
    const SupportingFact fact = build_fact_from_row(base, *module, position->second, hit.fact_id, *row, 0.0f);
    if (!ends_with_other_word(tokenize(fact.statement), words)) continue;
    // An entity with several matching facts is listed once for each.
    senses.push_back({static_cast<std::uint32_t>(position->second), row->subject_id});
  }
  return senses;
}

// The senses found, kept per thread: a search reads dozens of facts.
constexpr std::size_t kSensesKept = 4096;

}  // namespace

std::vector<EntityRef> find_senses_by_other_words(const KnowledgeBase& base, std::span<const std::string> words) {
  // The search dereferences the indexes, and an empty list of words would match a statement that
  // merely ends in "for".
  if (!base.search_indexes || words.empty()) return {};
  thread_local KeptByWords<std::vector<EntityRef>> kept(kSensesKept);
  return kept.get(base, words, [&] { return search_senses_by_other_words(base, words); });
}

}  // namespace tolvaran
