#include "tools/qem_writer/id_assignment.h"

#include <algorithm>
#include <numeric>
#include <set>

#include <fmt/format.h>

namespace tolvaran::writer {

Result<IdAssignment> assign_ids(const ModuleDescription& description) {
  // std::string orders by unsigned bytes, which is the entity-name table's order.
  std::set<std::string> names(description.entities.begin(), description.entities.end());
  for (const FactDescription& fact : description.facts) {
    names.insert(fact.subject);
    if (fact.object) names.insert(*fact.object);
  }
  for (const auto& alias : description.aliases) names.insert(alias.second);
  // 0xFFFFFFFF means "no entity" in a fact row, so it cannot be an id.
  if (names.size() >= 0xFFFFFFFFu) return fail("too many entities");
  if (description.facts.size() >= 0xFFFFFFFFu) return fail("too many facts");

  IdAssignment ids;
  for (const std::string& name : names) {
    if (name.find('\0') != std::string::npos) return fail(fmt::format("entity name {:?} holds a NUL byte", name));
    ids.entity_ids.emplace(name, static_cast<std::uint32_t>(ids.entity_names.size()));
    ids.entity_names.push_back(name);
  }

  // Every subject is among the names collected above.
  std::vector<std::uint32_t> subjects;
  subjects.reserve(description.facts.size());
  for (const FactDescription& fact : description.facts) subjects.push_back(ids.entity_ids.find(fact.subject)->second);
  ids.fact_order.resize(description.facts.size());
  std::iota(ids.fact_order.begin(), ids.fact_order.end(), std::size_t{0});
  std::stable_sort(ids.fact_order.begin(), ids.fact_order.end(),
                   [&](std::size_t a, std::size_t b) { return subjects[a] < subjects[b]; });
  ids.fact_ids.resize(description.facts.size());
  for (std::size_t id = 0; id < ids.fact_order.size(); ++id) {
    ids.fact_ids[ids.fact_order[id]] = static_cast<std::uint32_t>(id);
  }
  return ids;
}

}  // namespace tolvaran::writer
