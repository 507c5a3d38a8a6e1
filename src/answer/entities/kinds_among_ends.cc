/*
 * Picks out the ends of facts that a module files below one of the given entities. The kinds'
 * names are first split into words, then each distinct end is looked up and walked up its broader
 * terms until a kind's words are met. Ends are compared in lower case without their qualifier, but
 * returned as the fact spells them.
 */
#include "src/answer/entities/kinds_among_ends.h"

#include <algorithm>

#include "base/text/unicode.h"
#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/words/sense_names.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

std::vector<std::string> find_kinds_among_ends(const KnowledgeBase& kb, std::span<const EntityRef> kinds,
                                               std::span<const SupportingFact> facts) {
  struct Kind {
    EntityRef ref;
    std::string name;  // lower-cased, its qualifier aside
    std::vector<std::string> words;
  };
  std::vector<Kind> named;
  for (const EntityRef& ref : kinds) {
    const ModuleFile* module = kb.module_at(ref.module_index);
    if (module == nullptr) continue;
    std::string name = to_lower(without_qualifier(read_entity_name(*module, ref.entity_id)));
    std::vector<std::string> words = tokenize(name);
    // A kind whose name yields no words is dropped, as the walk would have nothing to match.
    if (!words.empty()) named.push_back({ref, std::move(name), std::move(words)});
  }
  std::vector<std::string> found;
  std::vector<std::string> judged;
  for (const SupportingFact& fact : facts) {
    for (const std::string* end : {&fact.subject, &fact.object}) {
      const std::string key = to_lower(without_qualifier(*end));
      if (key.empty() || std::find(judged.begin(), judged.end(), key) != judged.end()) continue;
      // Noted before the outcome is known, so a name that fails is not looked up again when later
      // facts repeat it.
      judged.push_back(key);
      const bool own_name = std::any_of(named.begin(), named.end(), [&key](const Kind& k) { return k.name == key; });
      if (own_name) continue;
      const std::vector<EntityRef> refs = find_phrase_entities(kb, key);
      const bool of_a_kind = std::any_of(named.begin(), named.end(), [&](const Kind& kind) {
        const ModuleFile* module = kb.module_at(kind.ref.module_index);
        return module != nullptr && std::any_of(refs.begin(), refs.end(), [&](const EntityRef& ref) {
                 // Entity ids count only within their own module, so an end is compared with a
                 // kind of the same module.
                 return ref.module_index == kind.ref.module_index && ref.entity_id != kind.ref.entity_id &&
                        reaches_broader_term(*module, ref.entity_id, kind.words);
               });
      });
      if (of_a_kind) found.push_back(*end);
    }
  }
  return found;
}

}  // namespace tolvaran
