#pragma once
// What kind of thing an entity is, followed up its broader terms: a seal (the pinniped) is a
// kind of pinniped, a carnivore, a placental, a mammal... an animal; a seal (the device) never
// reaches "animal". Lets "what kind of animal is a seal" pick the sense it asks about.
#include <cstdint>
#include <span>
#include <string>

#include "src/modules/module_file.h"

namespace tolvaran {

// Whether the entity or one of its broader terms (the objects of its facts whose relation says
// what kind of thing it is, is_broader_term_relation, followed up to 16 steps and 128 entities)
// has a name that ends in `words` (compared by their stems, a qualifier in parentheses aside:
// "edible nut" ends in "nut", "animals" in "animal"). False for no words. Never fails.
bool reaches_broader_term(const ModuleFile& module, std::uint32_t entity_id, std::span<const std::string> words);

}  // namespace tolvaran
