#include "src/answer/entities/troubled_sites.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/held_targets.h"
#include "src/answer/entities/kept_by_words.h"
#include "src/answer/entities/other_word_senses.h"
#include "src/answer/entities/phrase_kind.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/words/sense_names.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Senses of one word filed under it and a qualifier, and facts of one sense read for its forms
// and its wholes.
constexpr std::size_t kSiteOtherSensesRead = 8;
constexpr std::size_t kSiteFactsRead = 128;
// A part of the body is a kind of the module's part a few steps up at most: a knee is a hinge
// joint, a synovial joint, a joint.
constexpr std::size_t kMostSiteKindSteps = 4;
constexpr auto kBodyPartTerm = std::to_array<std::string_view>({"body part"});

using Senses = std::vector<EntityRef>;

void add_once(Senses& senses, const EntityRef& ref) {
  if (std::find(senses.begin(), senses.end(), ref) == senses.end()) senses.push_back(ref);
}

bool shares_a_sense(const Senses& a, const Senses& b) {
  return std::any_of(a.begin(), a.end(), [&b](const EntityRef& ref) {
    return std::find(b.begin(), b.end(), ref) != b.end();
  });
}

// Every sense of a word: its own and its noun reading, those filed under it and a qualifier, and
// with `other_words`, those filed under another word of theirs ("tummy": the stomach). A plural the dictionary holds
// as a word of its own ("hips") names its singular's senses too, and a plural it reads as its
// singular ("calves") that singular's. With `verb_forms`, an inflected verb names its plain
// verb's senses ("seizing", "seized"). Kept per thread.
Senses senses_of(const KnowledgeBase& base, const std::string& word, bool verb_forms, bool other_words = true) {
  thread_local KeptByWords<Senses> kept(4096);
  const std::array<std::string, 3> key{word, verb_forms ? "+" : "-", other_words ? "+" : "-"};
  return kept.get(base, key, [&] {
    Senses senses;
    std::vector<std::string> forms{word};
    for (std::string& singular : add_word_forms(word)) forms.push_back(std::move(singular));
    if (verb_forms) {
      for (std::string& plain : add_plain_verb_forms(word)) forms.push_back(std::move(plain));
    }
    for (std::size_t at = 0; at < forms.size(); ++at) {
      for (const bool noun : {true, false}) {
        // The names its entities are filed under are read for their other senses too: "calves"
        // names the calf of cattle, and "calf (sura)" is the muscle.
        for (const EntityRef& ref : find_phrase_entities(base, forms[at], noun)) {
          add_once(senses, ref);
          const ModuleFile* module = base.module_at(ref.module_index);
          std::string name(module != nullptr ? without_qualifier(read_entity_name(*module, ref.entity_id)) : "");
          if (!name.empty() && std::find(forms.begin(), forms.end(), name) == forms.end())
            forms.push_back(std::move(name));
        }
      }
      const std::string& form = forms[at];
      for (const EntityRef& ref : find_other_senses(base, form, kSiteOtherSensesRead)) add_once(senses, ref);
      if (!other_words) continue;
      for (const EntityRef& ref : find_senses_by_other_words(base, std::span(&form, 1))) add_once(senses, ref);
    }
    return senses;
  });
}

// The senses and the senses one link away that `follows` takes, in either direction where
// `both_ways`.
Senses with_linked(const KnowledgeBase& base, const Senses& senses, bool (*follows)(std::string_view), bool both_ways) {
  Senses linked = senses;
  for (const EntityRef& ref : senses) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    const std::size_t incoming = both_ways ? kSiteFactsRead : 0;
    for (const EntityFact& fact : read_entity_facts(*module, ref.entity_id, kSiteFactsRead, incoming)) {
      if (follows(relation_name_at(*module, fact.relation_index))) add_once(linked, {ref.module_index, fact.other_id});
    }
  }
  return linked;
}

// A condition's name of a part of the body and a complaint about it.
struct SiteName {
  std::string site;                          // "joints"
  Senses site_senses;                        // the senses of the part's word that are parts of the body
  std::vector<std::string> complaints;       // the words the module complains of the part with
  Senses complaint_kin;                      // their senses and word forms
  std::string condition;                     // "inflammation"
};

bool is_body_part(const KnowledgeBase& base, const EntityRef& ref) {
  const ModuleFile* module = base.module_at(ref.module_index);
  return module != nullptr && find_nearest_broader_term(*module, ref.entity_id, kBodyPartTerm).has_value();
}

bool names_body_part(const KnowledgeBase& base, const std::string& word) {
  const Senses senses = senses_of(base, word, false);
  return std::any_of(senses.begin(), senses.end(), [&base](const EntityRef& ref) { return is_body_part(base, ref); });
}

// The senses of the word that are parts of the body: "finger" the digit, not "finger" the verb,
// which is another word for "feel".
Senses body_part_senses(const KnowledgeBase& base, const std::string& word) {
  Senses senses = senses_of(base, word, false);
  std::erase_if(senses, [&base](const EntityRef& ref) { return !is_body_part(base, ref); });
  return senses;
}

// Whether the word, or its singular, is a name a remedy module gives a thing alone ("cold",
// "cramps").
bool is_held_alone(const HeldTargets& targets, const std::string& word) {
  if (targets.is_held_name(word)) return true;
  const std::vector<std::string> singulars = add_word_forms(word);
  return std::any_of(singulars.begin(), singulars.end(), [&](const std::string& s) { return targets.is_held_name(s); });
}

std::vector<SiteName> read_site_names(const KnowledgeBase& base) {
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  std::vector<SiteName> sites;
  for (const HeldTargets::ConditionName& named : targets->condition_names()) {
    const std::vector<std::string> words = tokenize(named.name);
    if (words.size() != 2) continue;
    for (std::size_t s = 0; s < 2; ++s) {
      const std::string& site = words[s];
      const std::string& complaint = words[1 - s];
      if (is_stopword(complaint) || is_held_alone(*targets, complaint) || !names_body_part(base, site) ||
          names_body_part(base, complaint))
        continue;
      sites.push_back({site, body_part_senses(base, site), {complaint},
                       with_linked(base, senses_of(base, complaint, true, false), is_word_form_relation, true),
                       named.own});
    }
  }
  // A condition's complaints are one vocabulary whatever part they are named with: knuckles are
  // "stiff" as joints are, and a hamstring "knotted" as muscles are.
  std::vector<SiteName> pooled = sites;
  for (SiteName& site : pooled) {
    for (const SiteName& other : sites) {
      if (other.condition != site.condition) continue;
      site.complaints.insert(site.complaints.end(), other.complaints.begin(), other.complaints.end());
      for (const EntityRef& ref : other.complaint_kin) add_once(site.complaint_kin, ref);
    }
  }
  return pooled;
}

// What one word of the question reaches: its senses, their word forms, their broader terms a
// few steps up and the wholes they are parts of. Made once per word and thread.
struct WordReach {
  Senses senses;
  Senses kin;          // its own senses, not those of its other words, and their word forms
  Senses kinds;        // those senses and their broader terms one step up
  Senses wholes;       // what the senses are parts of
  std::vector<std::string> kind_names;  // last words of the broader terms a few steps up
};

std::vector<std::string> kind_last_words(const KnowledgeBase& base, const Senses& senses) {
  std::vector<std::string> words;
  Senses reached = senses;
  for (std::size_t step = 0, from = 0; step < kMostSiteKindSteps; ++step) {
    const std::size_t to = reached.size();
    for (std::size_t at = from; at < to; ++at) {
      const ModuleFile* module = base.module_at(reached[at].module_index);
      if (module == nullptr) continue;
      for (const EntityFact& fact : read_entity_facts(*module, reached[at].entity_id, kSiteFactsRead, 0)) {
        if (!is_broader_term_relation(relation_name_at(*module, fact.relation_index))) continue;
        const EntityRef kind{reached[at].module_index, fact.other_id};
        if (std::find(reached.begin(), reached.end(), kind) != reached.end()) continue;
        reached.push_back(kind);
        const std::vector<std::string> name = tokenize(without_qualifier(read_entity_name(*module, fact.other_id)));
        if (!name.empty() && std::find(words.begin(), words.end(), name.back()) == words.end())
          words.push_back(name.back());
      }
    }
    from = to;
  }
  return words;
}

std::shared_ptr<const WordReach> reach_of(const KnowledgeBase& base, const std::string& word) {
  thread_local KeptByWords<std::shared_ptr<const WordReach>> kept(4096);
  return kept.get(base, std::span(&word, 1), [&] {
    auto reach = std::make_shared<WordReach>();
    reach->senses = senses_of(base, word, true);
    // A complaint is read by its own senses: the senses of its other words drift ("running", by
    // way of "run", shares one with "locking").
    const Senses own = senses_of(base, word, true, false);
    reach->kin = with_linked(base, own, is_word_form_relation, true);
    reach->kinds = with_linked(base, own, is_broader_term_relation, false);
    reach->wholes = with_linked(base, reach->senses, is_part_of_relation, false);
    reach->kind_names = kind_last_words(base, reach->senses);
    return std::shared_ptr<const WordReach>(std::move(reach));
  });
}

// Whether the word names the part: one of its senses is one of the part's, or a kind of the part
// a few steps up ("hinge joint"), or a part of it.
bool reaches_site(const WordReach& word, const SiteName& site) {
  if (shares_a_sense(word.senses, site.site_senses) || shares_a_sense(word.wholes, site.site_senses)) return true;
  std::vector<std::string> names = add_word_forms(site.site);
  names.push_back(site.site);
  return std::any_of(names.begin(), names.end(), [&word](const std::string& name) {
    return std::find(word.kind_names.begin(), word.kind_names.end(), name) != word.kind_names.end();
  });
}

// Whether the word complains as the module does of the part: one of its words or their forms
// ("running", "seizes"), or a word of no circumstance's kind that shares a sense or word form
// with one, or is a kind of one ("throb", a kind of pain). A word of many senses may share one
// by chance: "running" the sport is no complaint of the legs.
bool reaches_complaint(const KnowledgeBase& base, const std::string& token, const WordReach& word,
                       const SiteName& site) {
  std::vector<std::string> forms = add_word_forms(token);
  for (std::string& plain : add_plain_verb_forms(token)) forms.push_back(std::move(plain));
  forms.push_back(token);
  for (const std::string& complaint : site.complaints) {
    if (std::find(forms.begin(), forms.end(), complaint) != forms.end()) return true;
  }
  if (!shares_a_sense(word.kin, site.complaint_kin) && !shares_a_sense(word.kinds, site.complaint_kin)) return false;
  return !is_circumstance_kind(find_phrase_kind(base, std::span(&token, 1)));
}

}  // namespace

std::optional<TroubledSite> find_troubled_site(const KnowledgeBase& base, std::span<const std::string> tokens) {
  thread_local KeptByWords<std::shared_ptr<const std::vector<SiteName>>> kept(16);
  const std::shared_ptr<const std::vector<SiteName>> sites =
      kept.get(base, {}, [&] { return std::make_shared<const std::vector<SiteName>>(read_site_names(base)); });
  if (sites->empty()) return std::nullopt;
  std::vector<std::shared_ptr<const WordReach>> reaches(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_stopword(tokens[i])) reaches[i] = reach_of(base, tokens[i]);
  }
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (!reaches[at] || reaches[at]->senses.empty()) continue;
    for (const SiteName& site : *sites) {
      if (!reaches_site(*reaches[at], site)) continue;
      for (std::size_t other = 0; other < tokens.size(); ++other) {
        if (other == at || !reaches[other] || reaches[other]->senses.empty()) continue;
        if (reaches_complaint(base, tokens[other], *reaches[other], site))
          return TroubledSite{at, other, site.condition};
      }
    }
  }
  return std::nullopt;
}

}  // namespace tolvaran
