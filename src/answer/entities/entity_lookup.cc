/*
 * Turns the words of a question into entity references, each a module's position and an entity id
 * in that module. A phrase is tried as it stands, then in its word, possessive and verb forms, and
 * only when no module knows any of these is it reworded or read as a part of an owner. The first
 * text that some module knows decides for all modules. Every road ends in the exact lookup of one
 * text in one module, and the walk up broader terms checks that a reworded reading is of the right
 * kind.
 */
#include "src/answer/entities/entity_lookup.h"

#include <algorithm>

#include "base/bytes/byte_reader.h"
#include "base/text/unicode.h"
#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/reworded_phrases.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/noun_reading.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// One ref per module that knows the text, in module order.
std::vector<EntityRef> find_text_entities(const KnowledgeBase& base, std::string_view text) {
  std::vector<EntityRef> refs;
  for (std::size_t m = 0; m < base.modules.size(); ++m) {
    // Empty handles are skipped but still counted, so a ref's module index is the position in
    // base.modules.
    if (!base.modules[m]) continue;
    if (const std::optional<std::uint32_t> id = find_entity_by_surface(*base.modules[m], text)) {
      const EntityRef ref{static_cast<std::uint32_t>(m), *id};
      if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
    }
  }
  return refs;
}

}  // namespace

std::optional<std::uint32_t> find_entity_by_surface(const ModuleFile& module, std::string_view text) {
  if (text.empty()) return std::nullopt;
  // An entity's own name wins over a surface form with the same text; in the name table the row
  // number is itself the entity id.
  if (const ModuleTable* names = module.table(qem::kEntityNameTable)) {
    if (auto row = find_row_by_key(module, *names, text)) return row->first;
  }
  const ModuleTable* surfaces = module.table(qem::kSurfaceTable);
  if (surfaces == nullptr) return std::nullopt;
  const auto row = find_row_by_key(module, *surfaces, text);
  // Surface row: the text, one zero byte, then the entity id as LEB128.
  if (!row || row->second.size() < text.size() + 1) return std::nullopt;
  const std::string& bytes = row->second;
  // For "vitamin c", nine bytes long, the zero byte is at offset 9 and the id starts at offset 10.
  // The size check above makes sure that the text and the zero byte fit in the row.
  std::size_t pos = text.size() + 1;
  return read_leb128_u32(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), pos);
}

std::optional<std::uint32_t> find_noun_reading(const ModuleFile& module, std::string_view word) {
  if (word.empty()) return std::nullopt;
  return find_entity_by_surface(module, noun_reading(word));
}

namespace {

// The refs of the first candidate text that some module knows, with that text.
PhraseReading read_first_known(const KnowledgeBase& base, std::span<const std::string> candidates, bool noun) {
  // Candidates are in order of preference, and the search stops at the first text known anywhere:
  // a module that knows only a later candidate adds no ref.
  for (const std::string& text : candidates) {
    std::vector<EntityRef> refs;
    if (noun) refs = find_text_entities(base, noun_reading(text));
    // A module without the noun reading still knows the word: "a cold" in a herbal module.
    for (const EntityRef& ref : find_text_entities(base, text)) {
      const bool module_known = std::any_of(refs.begin(), refs.end(), [&ref](const EntityRef& r) {
        return r.module_index == ref.module_index;
      });
      // A module's noun reading keeps its place, and the plain word only fills in for modules
      // without one, so each module gives at most one ref.
      if (!module_known) refs.push_back(ref);
    }
    if (!refs.empty()) {
      // The plain refs were added after the noun refs, so sorting brings back module order.
      std::stable_sort(refs.begin(), refs.end(),
                       [](const EntityRef& a, const EntityRef& b) { return a.module_index < b.module_index; });
      return {std::move(refs), text, false};
    }
  }
  return {};
}

// Facts of an owner read for its parts.
constexpr std::size_t kOwnerFactsRead = 512;

// Per module that knows the owner, the first of its parts whose kind ends in the owned words:
// "capital of germany" names Berlin, which Germany has as a part and which is a national capital.
PhraseReading read_owned_part(const KnowledgeBase& base, const Rewording& rewording) {
  PhraseReading reading;
  const std::vector<std::string> kind = tokenize(rewording.owned);
  for (const EntityRef& owner : find_text_entities(base, rewording.owner)) {
    const ModuleFile* module = base.module_at(owner.module_index);
    if (module == nullptr) continue;
    for (const EntityFact& fact : read_entity_facts(*module, owner.entity_id, kOwnerFactsRead, kOwnerFactsRead)) {
      const std::string_view relation = relation_name_at(*module, fact.relation_index);
      // The link may be stored from either side: an outgoing fact says that the owner has the
      // part, an incoming one that the part belongs to the owner.
      const bool part = fact.outgoing ? is_has_part_relation(relation) : is_part_of_relation(relation);
      if (!part || !reaches_broader_term(*module, fact.other_id, kind)) continue;
      reading.refs.push_back({owner.module_index, fact.other_id});
      break;
    }
  }
  if (!reading.refs.empty()) reading.text = rewording.text;
  return reading;
}

// The refs of the first rewording that names some entity of the kind its left-out word names.
PhraseReading read_reworded(const KnowledgeBase& base, const std::string& phrase, bool noun) {
  for (Rewording& rewording : reword_phrase(tokenize(phrase))) {
    PhraseReading reading = read_first_known(base, std::span(&rewording.text, 1), noun);
    // The owner is tried only when the reworded text itself names nothing.
    if (reading.refs.empty() && !rewording.owner.empty()) reading = read_owned_part(base, rewording);
    if (!rewording.left_out.empty()) {
      const std::vector<std::string> kind{rewording.left_out};
      // A rewording that dropped a word must still honour it: an entity stays only if it, or one
      // of its broader terms, has a name ending in that word. If none stays, the next rewording is
      // tried.
      std::erase_if(reading.refs, [&](const EntityRef& ref) {
        const ModuleFile* module = base.module_at(ref.module_index);
        return module == nullptr || !reaches_broader_term(*module, ref.entity_id, kind);
      });
    }
    if (reading.refs.empty()) continue;
    reading.reworded = true;
    return reading;
  }
  return {};
}

}  // namespace

PhraseReading read_phrase_entities(const KnowledgeBase& base, const std::string& phrase, bool noun) {
  if (base.modules.empty()) return {};
  std::vector<std::string> candidates{phrase};
  for (std::string& form : add_word_forms(phrase)) candidates.push_back(std::move(form));
  // Marks where the phrase and its word forms end. With two word forms this is 3, so a match found
  // only at index 3 or later is reported as reworded.
  const std::size_t plain_forms = candidates.size();
  for (std::string& form : add_possessive_forms(phrase)) candidates.push_back(std::move(form));
  for (std::string& form : add_verb_forms(phrase)) candidates.push_back(std::move(form));
  PhraseReading reading = read_first_known(base, candidates, noun);
  if (reading.refs.empty()) return read_reworded(base, phrase, noun);
  reading.reworded =
      std::find(candidates.begin(), candidates.begin() + plain_forms, reading.text) == candidates.begin() + plain_forms;
  return reading;
}

std::vector<EntityRef> find_phrase_entities(const KnowledgeBase& base, const std::string& phrase, bool noun) {
  return read_phrase_entities(base, phrase, noun).refs;
}

// What the noun reading adds: where it falls back to the plain word, or names the same entity, the
// ref is in both lists and drops out.
std::vector<EntityRef> find_noun_readings(const KnowledgeBase& base, const std::string& phrase) {
  std::vector<EntityRef> nouns = find_phrase_entities(base, phrase, true);
  const std::vector<EntityRef> plain = find_phrase_entities(base, phrase, false);
  std::erase_if(nouns, [&plain](const EntityRef& ref) { return std::find(plain.begin(), plain.end(), ref) != plain.end(); });
  return nouns;
}

std::vector<EntityRef> find_other_senses(const KnowledgeBase& base, const std::string& phrase, std::size_t limit) {
  std::vector<EntityRef> senses;
  if (phrase.empty()) return senses;
  // The opening parenthesis keeps the match to qualified names: "seal (" finds "seal (device)" but
  // not "sealant".
  const std::string prefix = phrase + " (";
  for (std::size_t m = 0; m < base.modules.size(); ++m) {
    if (!base.modules[m]) continue;
    const ModuleTable* names = base.modules[m]->table(qem::kEntityNameTable);
    if (names == nullptr) continue;
    // The limit holds for each module separately, so the total can exceed it.
    for (const std::uint32_t id : find_rows_by_key_prefix(*base.modules[m], *names, prefix, limit))
      senses.push_back({static_cast<std::uint32_t>(m), id});
  }
  return senses;
}

std::optional<std::string> find_singular_reading(const KnowledgeBase& base, const std::string& phrase,
                                                 bool plural_subject) {
  if (base.modules.empty()) return std::nullopt;
  const std::vector<std::string> singulars = add_word_forms(phrase);
  if (singulars.empty()) return std::nullopt;
  const std::vector<EntityRef> own = find_text_entities(base, phrase);
  bool named_by_itself = false;
  // If the phrase leads to an entity named by its singular ("cramps" to "Cramp"), that name is the
  // answer, unless an entity of this or an earlier module is named by the phrase itself. Names are
  // lower-cased before comparing, so the phrase must already be in lower case.
  for (const EntityRef& ref : own) {
    const std::string name = to_lower(read_entity_name(*base.modules[ref.module_index], ref.entity_id));
    if (name == phrase) named_by_itself = true;
    if (std::find(singulars.begin(), singulars.end(), name) != singulars.end() && !named_by_itself) return name;
  }
  // A phrase that some module knows is left as it is unless the caller says it is a plural
  // subject; an unknown phrase always goes on to its singular forms.
  if (!own.empty() && !plural_subject) return std::nullopt;
  for (const std::string& form : singulars) {
    if (!find_text_entities(base, form).empty()) return form;
  }
  return std::nullopt;
}

}  // namespace tolvaran
