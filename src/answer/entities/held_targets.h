#pragma once
// What the remedy modules speak of, as every module of the set names it: the entities at either
// end of a benefit or caution fact, under their names and their other names in their own module
// ("insomnia", "sleeplessness"), and the entities those names name in every other module (the
// dictionary's "wakefulness, sleeplessness" sense). A walk over one module's links knows by them
// that it has reached something a remedy module speaks of. Made once for a set of modules.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

class HeldTargets {
 public:
  // The targets of the modules of `base`, made at the first call for that set of modules and
  // shared after; reads every fact of the modules that hold a benefit or caution relation.
  static std::shared_ptr<const HeldTargets> of(const KnowledgeBase& base);

  // The name under which a remedy module speaks of the entity at `module` (a position in the
  // base) with `entity_id`; none when no remedy module speaks of it.
  std::optional<std::string_view> held_name(std::uint64_t module, std::uint32_t entity_id) const;

  // The names of one word that remedy modules speak of things by, and their other names,
  // lower-cased, each once: "turmeric", "warfarin", "nausea".
  const std::vector<std::string>& one_word_names() const { return one_word_names_; }

  // Whether a remedy module speaks of a thing by the name (lower-cased): "common cold".
  bool is_held_name(std::string_view name) const;

  // The names, lower-cased, that remedy modules give the conditions their benefit facts act on,
  // their other names among them ("aching joints"), each with the condition's own name
  // ("inflammation").
  struct ConditionName {
    std::string name;
    std::string own;
    friend bool operator==(const ConditionName&, const ConditionName&) = default;
  };
  const std::vector<ConditionName>& condition_names() const { return condition_names_; }

 private:
  static std::uint64_t key(std::uint64_t module, std::uint32_t entity_id) { return (module << 32) | entity_id; }
  std::unordered_map<std::uint64_t, std::string> names_;
  std::vector<std::string> one_word_names_;
  std::vector<std::string> all_names_;  // sorted
  std::vector<ConditionName> condition_names_;
};

}  // namespace tolvaran
