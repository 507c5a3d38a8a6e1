/*
 * Turns a module description and its assigned ids into the byte rows of the writer's tables, and
 * the relations into JSON text. Tables addressed by id keep their rows in id order, so a row's
 * position is its id; key-sorted tables go through one shared sort that also finds repeated keys.
 * Functions that can meet bad input return an error at the first problem instead of a partial
 * table. The records from resolve_facts are in the order id_list_rows needs, because that function
 * takes a fact's position as its id.
 */
#include "tools/qem_writer/table_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tools/qem_writer/byte_writer.h"

namespace tolvaran::writer {
namespace {

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::string_view key_text(const Row& row) {
  const Bytes key = row_key(row);
  return {reinterpret_cast<const char*>(key.data()), key.size()};
}

// Key-sorted tables: rows in ascending order of their keys as unsigned bytes, which is how
// char_traits<char> compares. A lookup by key reaches only one row, so a key may not repeat.
Result<void> sort_by_key(std::vector<Row>& rows, std::string_view what) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return key_text(a) < key_text(b); });
  // Sorting has put equal keys next to each other, so comparing neighbours is enough to find a
  // repeat; the first one in key order is reported.
  const auto repeated = std::adjacent_find(
      rows.begin(), rows.end(), [](const Row& a, const Row& b) { return key_text(a) == key_text(b); });
  if (repeated == rows.end()) return {};
  return fail(fmt::format("{} {:?} is given twice; a lookup could reach only one of its rows", what,
                          key_text(*repeated)));
}

}  // namespace

// The confidence must already lie between 0 and 1: a larger or negative product would not fit the
// byte and the cast would change it without notice. resolve_facts checks the range before it calls
// this.
std::uint8_t confidence_byte(double confidence) {
  // std::lround rounds halves away from zero; the product is one double rounding of the exact
  // one, which keeps 0.1, 0.3, 0.5, 0.7 and 0.9 exactly on their halves (25.5 ... 229.5).
  return static_cast<std::uint8_t>(std::lround(confidence * 255.0));
}

// Facts are visited through fact_order, whose entries are positions in description.facts, so
// record i belongs to fact id i. Error messages give the input position, which is what the
// description's author can look up.
Result<std::vector<FactRecord>> resolve_facts(const ModuleDescription& description, const IdAssignment& ids) {
  // Relation indices are signed 16-bit and -1 means none.
  if (description.relations.size() > 0x7FFF) return fail("too many relations");
  std::map<std::string, std::int16_t> relation_index;
  for (std::size_t i = 0; i < description.relations.size(); ++i) {
    // emplace keeps the earlier entry and reports false for a name already present, so a repeated
    // relation is refused before any fact could resolve to the wrong index.
    if (!relation_index.emplace(description.relations[i].name, static_cast<std::int16_t>(i)).second) {
      return fail(fmt::format("relation {:?} is listed twice", description.relations[i].name));
    }
  }

  std::vector<FactRecord> rows;
  rows.reserve(description.facts.size());
  for (const std::size_t input : ids.fact_order) {
    const FactDescription& fact = description.facts[input];
    FactRecord row;
    const auto subject = ids.entity_ids.find(fact.subject);
    if (subject == ids.entity_ids.end()) return fail(fmt::format("fact {}: unknown subject {:?}", input, fact.subject));
    row.subject = subject->second;
    // Only the subject is required. A fact without a relation, object or source keeps the default
    // that FactRecord gives the field.
    if (fact.relation) {
      const auto it = relation_index.find(*fact.relation);
      if (it == relation_index.end()) return fail(fmt::format("fact {}: unknown relation {:?}", input, *fact.relation));
      row.relation = it->second;
    }
    if (fact.object) {
      const auto object = ids.entity_ids.find(*fact.object);
      if (object == ids.entity_ids.end()) return fail(fmt::format("fact {}: unknown object {:?}", input, *fact.object));
      row.object = object->second;
    }
    // The test is a negated range check so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(fact.confidence >= 0.0 && fact.confidence <= 1.0)) {
      return fail(fmt::format("fact {}: confidence {} is not between 0 and 1", input, fact.confidence));
    }
    row.confidence = confidence_byte(fact.confidence);
    if (fact.source) row.source = *fact.source;
    row.evidence = fact.evidence;
    rows.push_back(row);
  }
  return rows;
}

// The two arrays run in parallel: entry i of each belongs to relation i, the same index that
// resolve_facts stores in a fact. Reordering one alone would give relations the wrong surfaces.
std::string relations_document(std::span<const RelationDescription> relations) {
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  nlohmann::ordered_json surfaces = nlohmann::ordered_json::array();
  for (const RelationDescription& relation : relations) {
    names.push_back(relation.name);
    surfaces.push_back(relation.surfaces);
  }
  const nlohmann::ordered_json document = {{"names", names}, {"surfaces", surfaces}};
  // Replacing invalid UTF-8 instead of throwing keeps the writer exception-free.
  return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<std::vector<Row>> source_rows(std::span<const SourceDescription> sources) {
  std::vector<Row> rows;
  for (std::size_t id = 0; id < sources.size(); ++id) {
    // The title ends at its first NUL, so one inside it would move the rest of the title into the
    // locator. The locator runs to the end of the row and needs no such check.
    if (holds_nul(sources[id].title)) return fail(fmt::format("source {}: the title holds a NUL byte", id));
    Row row;
    // The LEB128 form of id 0 is itself a zero byte, so the first source's row begins with two
    // zero bytes.
    append_leb128(row, id);
    row.push_back(0);
    append_text(row, sources[id].title);
    row.push_back(0);
    append_text(row, sources[id].locator);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<Row> entity_name_rows(const IdAssignment& ids) {
  std::vector<Row> rows;
  rows.reserve(ids.entity_names.size());
  for (const std::string& name : ids.entity_names) rows.emplace_back(name.begin(), name.end());
  return rows;
}

Result<std::vector<Row>> surface_rows(const ModuleDescription& description, const IdAssignment& ids) {
  std::vector<Row> rows;
  for (const auto& [surface, entity] : description.aliases) {
    // The surface is the key and ends at the first NUL; one inside it would cut the key short and
    // shift the entity id's bytes.
    if (holds_nul(surface)) return fail(fmt::format("surface {:?} holds a NUL byte", surface));
    const auto id = ids.entity_ids.find(entity);
    if (id == ids.entity_ids.end()) return fail(fmt::format("surface {:?} names no entity", surface));
    Row row(surface.begin(), surface.end());
    row.push_back(0);
    append_leb128(row, id->second);
    rows.push_back(std::move(row));
  }
  // Only keys are compared, so a surface listed twice is refused even if both entries name the
  // same entity.
  if (auto sorted = sort_by_key(rows, "surface"); !sorted) return std::unexpected(sorted.error());
  return rows;
}

std::vector<Row> id_list_rows(std::span<const FactRecord> facts, std::size_t entity_count) {
  std::vector<Row> rows(entity_count);
  // Starting from 0 makes an entity's first difference the fact id itself: facts 3, 7 and 12 are
  // written as 3, 4, 5. An entity that is no fact's object keeps an empty row, which holds its
  // place in the id order.
  std::vector<std::uint32_t> previous(entity_count, 0);
  for (std::size_t id = 0; id < facts.size(); ++id) {
    const std::uint32_t object = facts[id].object;
    // This also keeps both lookups by object below within their vectors.
    if (object >= entity_count) continue;  // none
    append_leb128(rows[object], id - previous[object]);
    previous[object] = static_cast<std::uint32_t>(id);
  }
  return rows;
}

Result<GroupRows> group_rows(const ModuleDescription& description, const IdAssignment& ids) {
  GroupRows out;
  // Marks facts by their position in the description, not by fact id, since group members are
  // given as positions.
  std::vector<bool> grouped(description.facts.size(), false);
  for (std::size_t group = 0; group < description.groups.size(); ++group) {
    const GroupDescription& g = description.groups[group];
    if (holds_nul(g.statement)) return fail(fmt::format("group {}: the statement holds a NUL byte", group));
    Row row(g.statement.begin(), g.statement.end());
    row.push_back(0);
    for (const std::size_t member : g.members) {
      // This check must come first, because grouped and fact_ids are both indexed by member
      // without a check of their own.
      if (member >= description.facts.size()) return fail(fmt::format("group {}: there is no fact {}", group, member));
      // A fact id leads to one group through the key table, so a second membership is refused, as
      // is a member listed twice in the same group.
      if (grouped[member]) return fail(fmt::format("group {}: fact {} is already in a group", group, member));
      grouped[member] = true;
      const std::uint32_t fact_id = ids.fact_ids[member];
      // Member ids are written whole and in the order given, not as differences like those of
      // id_list_rows.
      append_leb128(row, fact_id);

      Row key;
      // Padding makes byte order agree with number order: 00000042 sorts before 00000100, while
      // plain "100" would sort before "42".
      append_text(key, fmt::format("{:08}", fact_id));
      key.push_back(0);
      append_leb128(key, group);
      out.keys.push_back(std::move(key));
    }
    out.groups.push_back(std::move(row));
  }
  // Keys were gathered group by group, so they need sorting; the groups must stay as they are,
  // because their position is the group id stored in the keys.
  if (auto sorted = sort_by_key(out.keys, "group key"); !sorted) return std::unexpected(sorted.error());
  return out;
}

Result<std::vector<Row>> summary_rows(std::span<const SummaryDescription> summaries) {
  std::vector<Row> rows;
  for (const SummaryDescription& summary : summaries) {
    // A NUL inside the key would end it early and push its remainder into the document, which
    // takes the rest of the row.
    if (holds_nul(summary.key)) return fail(fmt::format("summary key {:?} holds a NUL byte", summary.key));
    Row row(summary.key.begin(), summary.key.end());
    row.push_back(0);
    append_text(row, summary.document);
    rows.push_back(std::move(row));
  }
  if (auto sorted = sort_by_key(rows, "summary key"); !sorted) return std::unexpected(sorted.error());
  return rows;
}

}  // namespace tolvaran::writer
