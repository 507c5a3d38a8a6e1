/*
 * Finds what kind of thing an entity is by climbing from it along the facts whose relation names a
 * broader term. One breadth-first walk does the climbing for all three public lookups, and each
 * hands it a test that is tried on the entity first and then on ever more distant terms. Two of
 * the tests compare the endings of names by their stems; the third leaves the choice to the
 * caller. Entity ids hold only within the module being walked, so a walk stays in one module.
 */
#include "src/answer/entities/broader_terms.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/text/unicode.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/words/sense_names.h"
#include "src/answer/facts/relation_families.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"
#include "src/search/stemming.h"

namespace tolvaran {
namespace {

constexpr std::size_t kMostSteps = 16;
// The starting entity takes one of these places, so at most 127 broader terms are gathered.
constexpr std::size_t kMostEntities = 128;
// Facts of one entity examined for its broader terms.
constexpr std::uint32_t kMostFactsPerEntity = 256;

std::vector<std::string> stems_of(std::span<const std::string> words) {
  std::vector<std::string> stems;
  for (const std::string& word : words) stems.push_back(stem_word(word));
  return stems;
}

std::vector<std::string> name_stems(const ModuleFile& module, std::uint32_t entity_id) {
  return stems_of(tokenize(without_qualifier(read_entity_name(module, entity_id))));
}

// The size check must come first, since stepping back past the start of a shorter name is
// undefined. An empty list of stems matches every name, so callers rule it out beforehand.
bool ends_in(std::span<const std::string> name, std::span<const std::string> stems) {
  return name.size() >= stems.size() &&
         std::equal(stems.begin(), stems.end(), name.end() - static_cast<std::ptrdiff_t>(stems.size()));
}

bool name_ends_in(const ModuleFile& module, std::uint32_t entity_id, std::span<const std::string> stems) {
  return ends_in(name_stems(module, entity_id), stems);
}

// The entities that the entity's own facts name as what kind of thing it is.
std::vector<std::uint32_t> broader_terms(const ModuleFile& module, std::uint32_t entity_id) {
  std::vector<std::uint32_t> terms;
  const std::uint32_t first = find_first_fact_of_entity(module, entity_id);
  // An entity's facts run up to the first fact of the next id. The max keeps the unsigned
  // difference from wrapping if that lookup gives a smaller row. With first 1000 and next 1300,
  // rows 1000 to 1255 are read.
  const std::uint32_t next = std::max(first, find_first_fact_of_entity(module, entity_id + 1));
  const std::uint32_t end = first + std::min(next - first, kMostFactsPerEntity);
  for (std::uint32_t fact_id = first; fact_id < end; ++fact_id) {
    const auto row = read_fact_row(module, fact_id);
    if (!row || row->object_id == qem::kNoEntity || row->object_id == entity_id || row->relation_index < 0) continue;
    const auto index = static_cast<std::size_t>(row->relation_index);
    if (index < module.relation_names.size() && is_broader_term_relation(module.relation_names[index]))
      terms.push_back(row->object_id);
  }
  return terms;
}

// Walks the entity and its broader terms nearest first and returns the first value `test` gives.
template <typename Test>
auto walk_broader_terms(const ModuleFile& module, std::uint32_t entity_id, Test test, std::size_t most_steps = kMostSteps)
    -> decltype(test(entity_id)) {
  // Terms reached by two paths are tested once, and a cycle of broader terms comes to an end,
  // because an entity enters a level only when it is not yet in this list.
  std::vector<std::uint32_t> seen = {entity_id};
  std::vector<std::uint32_t> level = {entity_id};
  for (std::size_t step = 0; step <= std::min(most_steps, kMostSteps) && !level.empty(); ++step) {
    std::vector<std::uint32_t> next;
    for (const std::uint32_t id : level) {
      if (auto found = test(id)) return found;
      for (const std::uint32_t term : broader_terms(module, id)) {
        // Reaching the cap ends the whole walk with no result, even if entities already gathered
        // have not been tested.
        if (seen.size() >= kMostEntities) return {};
        if (std::find(seen.begin(), seen.end(), term) != seen.end()) continue;
        seen.push_back(term);
        next.push_back(term);
      }
    }
    level = std::move(next);
  }
  return {};
}

}  // namespace

bool reaches_broader_term(const ModuleFile& module, std::uint32_t entity_id, std::span<const std::string> words) {
  if (words.empty() || entity_id == qem::kNoEntity) return false;
  const std::vector<std::string> stems = stems_of(words);
  return walk_broader_terms(module, entity_id, [&](std::uint32_t id) { return name_ends_in(module, id, stems); });
}

std::optional<std::size_t> find_nearest_broader_term(const ModuleFile& module, std::uint32_t entity_id,
                                                     std::span<const std::string_view> names, std::size_t most_steps) {
  if (names.empty() || entity_id == qem::kNoEntity) return std::nullopt;
  std::vector<std::vector<std::string>> stems;
  for (const std::string_view name : names) stems.push_back(stems_of(tokenize(name)));
  // The optional lets index 0 count as found, where a bare 0 would read as false and the walk
  // would go on.
  return walk_broader_terms(module, entity_id, [&](std::uint32_t id) -> std::optional<std::size_t> {
    const std::vector<std::string> name = name_stems(module, id);
    for (std::size_t n = 0; n < stems.size(); ++n) {
      // A name without tokens keeps its place in the list, so that n still indexes the caller's
      // names, but it is passed over here because it would match everything.
      if (!stems[n].empty() && ends_in(name, stems[n])) return n;
    }
    return std::nullopt;
  }, most_steps);
}

std::optional<std::string> find_broader_term_name(const ModuleFile& module, std::uint32_t entity_id,
                                                  const std::function<bool(std::string_view name)>& accept) {
  if (entity_id == qem::kNoEntity) return std::nullopt;
  return walk_broader_terms(module, entity_id, [&](std::uint32_t id) -> std::optional<std::string> {
    // The walk tests the starting entity at step 0; giving no value here makes it go on to the
    // broader terms.
    if (id == entity_id) return std::nullopt;
    std::string name(without_qualifier(read_entity_name(module, id)));
    if (name.empty() || !accept(name)) return std::nullopt;
    return name;
  });
}

}  // namespace tolvaran
