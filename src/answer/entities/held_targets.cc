#include "src/answer/entities/held_targets.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/other_word_senses.h"
#include "src/answer/entities/phrase_kind.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/words/sense_names.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// The relation families of a module's relations, by relation index.
struct RemedyRelations {
  std::vector<bool> remedy;   // benefit or caution
  std::vector<bool> benefit;
  bool any() const { return std::find(remedy.begin(), remedy.end(), true) != remedy.end(); }
};

RemedyRelations remedy_relations(const ModuleFile& module) {
  RemedyRelations relations{std::vector<bool>(module.relation_names.size(), false),
                            std::vector<bool>(module.relation_names.size(), false)};
  for (std::size_t r = 0; r < module.relation_names.size(); ++r) {
    relations.benefit[r] = is_benefit_relation(module.relation_names[r]);
    relations.remedy[r] = relations.benefit[r] || is_caution_relation(module.relation_names[r]);
  }
  return relations;
}

// The entities at either end of the module's benefit and caution facts, and of those, what its
// benefit facts act on: the conditions it holds remedies for. One pass over the facts.
struct SpokenOf {
  std::unordered_set<std::uint32_t> entities;
  std::unordered_set<std::uint32_t> conditions;
};

SpokenOf spoken_of(const ModuleFile& module, const RemedyRelations& relations) {
  SpokenOf spoken;
  for (std::uint64_t id = 0; id < module.fact_count; ++id) {
    const std::optional<FactRow> row = read_fact_row(module, static_cast<std::uint32_t>(id));
    if (!row || row->relation_index < 0) continue;
    const auto relation = static_cast<std::size_t>(row->relation_index);
    if (relation >= relations.remedy.size() || !relations.remedy[relation]) continue;
    spoken.entities.insert(row->subject_id);
    if (row->object_id == qem::kNoEntity) continue;
    spoken.entities.insert(row->object_id);
    if (relations.benefit[relation]) spoken.conditions.insert(row->object_id);
  }
  return spoken;
}

// A name to look the entity up by in every module, and the entity's own name, which its module
// resolves; for a condition, the name also looks up the senses a dictionary files under other
// words ("cramp" as "spasm, cramp, muscle spasm").
struct HeldName {
  std::string lookup;
  std::string own;
  bool condition = false;
  // The name is the condition's own or another of its names, not a word read out of one.
  bool names_condition = false;
};

// The names of those entities: their own, and the other names that the module's surfaces give;
// and of a condition named by several words, the last in its singular form, which names the
// condition's kind as people say it ("muscle cramps": a cramp).
std::vector<HeldName> names_of(const ModuleFile& module, const std::unordered_set<std::uint32_t>& entities,
                               const std::unordered_set<std::uint32_t>& conditions) {
  std::vector<HeldName> names;
  std::unordered_map<std::uint32_t, std::string> own_names;
  for (const std::uint32_t id : entities) {
    std::string name(without_qualifier(read_entity_name(module, id)));
    if (name.empty()) continue;
    const std::vector<std::string> words = tokenize(name);
    const bool condition = conditions.contains(id);
    if (condition && words.size() > 1) {
      for (std::string& singular : add_word_forms(words.back())) names.push_back({std::move(singular), name, true});
      names.push_back({words.back(), name, true});
    }
    names.push_back({name, name, condition, condition});
    own_names.emplace(id, std::move(name));
  }
  const ModuleTable* surfaces = module.table(qem::kSurfaceTable);
  if (surfaces == nullptr) return names;
  for (std::uint32_t row = 0; row < surfaces->row_count(); ++row) {
    const std::optional<RowView> view = read_row_view(module, *surfaces, row);
    if (!view) continue;
    // Surface row: the text, one zero byte, then the entity id as LEB128.
    const std::size_t end = view->bytes.find('\0');
    if (end == std::string_view::npos) continue;
    std::size_t pos = end + 1;
    const std::uint32_t id =
        read_leb128_u32(Bytes(reinterpret_cast<const std::uint8_t*>(view->bytes.data()), view->bytes.size()), pos);
    if (const auto own = own_names.find(id); own != own_names.end())
      names.push_back({std::string(view->bytes.substr(0, end)), own->second, false, conditions.contains(id)});
  }
  return names;
}

struct Cached {
  std::vector<std::uint64_t> serials;
  std::shared_ptr<const HeldTargets> targets;
};

}  // namespace

std::shared_ptr<const HeldTargets> HeldTargets::of(const KnowledgeBase& base) {
  std::vector<std::uint64_t> serials;
  for (const ModuleHandle& module : base.modules) serials.push_back(module ? module->serial : 0);
  static std::mutex guard;
  static Cached cached;
  const std::lock_guard lock(guard);
  if (cached.targets && cached.serials == serials) return cached.targets;

  std::vector<HeldName> names;
  for (const ModuleHandle& module : base.modules) {
    if (!module) continue;
    const RemedyRelations relations = remedy_relations(*module);
    if (!relations.any()) continue;
    const SpokenOf spoken = spoken_of(*module, relations);
    std::vector<HeldName> own = names_of(*module, spoken.entities, spoken.conditions);
    names.insert(names.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  }
  auto targets = std::make_shared<HeldTargets>();
  for (std::size_t m = 0; m < base.modules.size(); ++m) {
    if (!base.modules[m]) continue;
    for (const HeldName& name : names) {
      for (const std::optional<std::uint32_t> id :
           {find_entity_by_surface(*base.modules[m], name.lookup), find_noun_reading(*base.modules[m], name.lookup)}) {
        if (id) targets->names_.try_emplace(key(m, *id), name.own);
      }
    }
  }
  for (const HeldName& name : names) {
    if (!name.condition) continue;
    for (const EntityRef& ref : find_senses_by_other_words(base, tokenize(name.lookup))) {
      // Only a sense that is itself a condition: "cold" is another word for the temperature too.
      const ModuleFile* module = base.module_at(ref.module_index);
      if (module != nullptr && find_entity_kind(*module, ref.entity_id) == PhraseKind::Condition)
        targets->names_.try_emplace(key(ref.module_index, ref.entity_id), name.own);
    }
  }
  for (const HeldName& name : names) {
    if (!name.lookup.empty()) targets->all_names_.push_back(to_lower(name.lookup));
  }
  for (const HeldName& name : names) {
    if (!name.names_condition || name.lookup.empty()) continue;
    HeldTargets::ConditionName named{to_lower(name.lookup), name.own};
    auto& known = targets->condition_names_;
    if (std::find(known.begin(), known.end(), named) == known.end()) known.push_back(std::move(named));
  }
  std::sort(targets->all_names_.begin(), targets->all_names_.end());
  targets->all_names_.erase(std::unique(targets->all_names_.begin(), targets->all_names_.end()),
                            targets->all_names_.end());
  std::copy_if(targets->all_names_.begin(), targets->all_names_.end(), std::back_inserter(targets->one_word_names_),
               [](const std::string& name) { return name.find(' ') == std::string::npos; });
  cached = {std::move(serials), targets};
  return targets;
}

bool HeldTargets::is_held_name(std::string_view name) const {
  return std::binary_search(all_names_.begin(), all_names_.end(), name,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

std::optional<std::string_view> HeldTargets::held_name(std::uint64_t module, std::uint32_t entity_id) const {
  const auto found = names_.find(key(module, entity_id));
  if (found == names_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tolvaran
