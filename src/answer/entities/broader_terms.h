#pragma once
// What kind of thing an entity is, followed up its broader terms: a seal (the pinniped) is a
// kind of pinniped, a carnivore, a placental, a mammal... an animal; a seal (the device) never
// reaches "animal". Lets "what kind of animal is a seal" pick the sense it asks about.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "src/modules/module_file.h"

namespace tolvaran {

// Whether the entity or one of its broader terms (the objects of its facts whose relation says
// what kind of thing it is, is_broader_term_relation, followed up to 16 steps and 128 entities)
// has a name that ends in `words` (compared by their stems, a qualifier in parentheses aside:
// "edible nut" ends in "nut", "animals" in "animal"). False for no words. Never fails.
bool reaches_broader_term(const ModuleFile& module, std::uint32_t entity_id, std::span<const std::string> words);

// Of the names given (of one word or several), the index of the one that the entity or its
// nearest broader term ends in ("plant organ" does not end in "plant part"), the nearer step first and the earlier name within a step; none when
// no name is reached within the same bounds. Never fails.
std::optional<std::size_t> find_nearest_broader_term(const ModuleFile& module, std::uint32_t entity_id,
                                                     std::span<const std::string_view> names,
                                                     std::size_t most_steps = 16);

// The name (its qualifier in parentheses aside) of the nearest broader term of the entity, not
// the entity itself, that `accept` takes, within the same bounds; none when no name is taken.
std::optional<std::string> find_broader_term_name(const ModuleFile& module, std::uint32_t entity_id,
                                                  const std::function<bool(std::string_view name)>& accept);

}  // namespace tolvaran
