/*
 * Turns a stored fact row into the SupportingFact an answer carries. build_supporting_fact finds
 * the module and row, has build_fact_from_row fill what needs no entity or source lookup, then
 * adds the two names and, on request, the source. attach_fact_source reads the row again to supply
 * a source left out earlier. A missing module or fact row ends the work, while other gaps leave
 * texts empty.
 */
#include "src/answer/facts/supporting_facts.h"

#include <cstddef>
#include <utility>

#include "base/bytes/byte_reader.h"
#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/facts/relation_families.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

std::string relation_name(const ModuleFile& module, std::int16_t relation_index) {
  // -1 (stored 0xFFFF) is "no relation".
  if (relation_index < 0) return {};
  // An index past the end of the module's relation names reads as no relation, the same as -1.
  const auto index = static_cast<std::size_t>(relation_index);
  return index < module.relation_names.size() ? module.relation_names[index] : std::string();
}

// Without a source row both texts stay as they were, so a fact built without its source keeps them
// empty.
void fill_source(std::optional<SourceRow> source, SupportingFact& fact) {
  if (source) {
    fact.source = std::move(source->title);
    fact.source_url = clean_stored_text(source->locator);
  }
}

}  // namespace

std::string rebuild_statement(const ModuleFile& module, std::string_view row) {
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(row.data()), row.size());
  std::string joined;
  bool after_word_character = false;  // the previous word began with an ASCII letter or digit
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::uint32_t number = read_leb128_u32(bytes, pos);
    // A skipped number leaves the spacing flag alone, unlike an empty word: "vitamin", 0, "C"
    // gives "vitamin C", but "vitamin", an empty word, "C" gives "vitaminC".
    if (number == 0 || number > module.vocabulary_word_count) continue;
    // Declared words that the vocabulary does not hold read as empty words.
    const std::string_view word = module.vocabulary_word(number);
    if (word.empty()) {
      after_word_character = false;
      continue;
    }
    const bool starts_word_character = is_ascii_letter_or_digit(word.front());
    // Only first characters decide: "5%" then "of" gives "5% of", while "(" then "a" gives "(a".
    if (after_word_character && starts_word_character) joined.push_back(' ');
    joined.append(word);
    after_word_character = starts_word_character;
  }
  // Validity is judged on the joined text, so a character whose bytes are split between two words
  // still comes out whole.
  if (is_valid_utf8(joined)) return joined;
  return utf8_lossy(joined);
}

SupportingFact build_fact_from_row(const KnowledgeBase& kb, const ModuleFile& module, std::uint64_t module_position,
                                   std::uint32_t fact_id, const FactRow& row, float score) {
  SupportingFact fact;
  // The display names may be fewer than the modules; the fact's module name then stays empty.
  if (module_position < kb.display_names.size()) fact.module = kb.display_names[module_position];
  if (const ModuleTable* statements = module.table(qem::kStatementTable)) {
    if (std::optional<std::string> statement = read_row_bytes(module, *statements, fact_id)) {
      fact.statement = rebuild_statement(module, *statement);
    }
  }
  fact.relation = relation_name(module, row.relation_index);
  fact.says_otherwise = is_contrary_evidence_relation(fact.relation);
  fact.confidence = row.confidence;
  fact.score = score;
  fact.evidence = row.evidence;
  fact.stored_at = ModuleRow{module_position, fact_id};
  return fact;
}

std::optional<SupportingFact> build_supporting_fact(const KnowledgeBase& kb, std::uint64_t module_position,
                                                    std::uint32_t fact_id, float score, bool with_source) {
  const ModuleFile* const module = kb.module_at(module_position);
  if (!module) return std::nullopt;
  const std::optional<FactRow> row = read_fact_row(*module, fact_id);
  if (!row) return std::nullopt;
  // The rows are read in the order source, statement, subject, object.
  std::optional<SourceRow> source;
  if (with_source) source = read_source_row(*module, row->source_id);
  SupportingFact fact = build_fact_from_row(kb, *module, module_position, fact_id, *row, score);
  fact.subject = read_entity_name(*module, row->subject_id);
  fact.object = read_entity_name(*module, row->object_id);
  fill_source(std::move(source), fact);
  return fact;
}

// Both failures return before anything is written to the fact. A missing source row is no failure:
// the result is still true.
bool attach_fact_source(const KnowledgeBase& kb, std::uint64_t module_position, std::uint32_t fact_id,
                        SupportingFact& fact) {
  const ModuleFile* const module = kb.module_at(module_position);
  if (!module) return false;
  const std::optional<FactRow> row = read_fact_row(*module, fact_id);
  if (!row) return false;
  fill_source(read_source_row(*module, row->source_id), fact);
  return true;
}

}  // namespace tolvaran
