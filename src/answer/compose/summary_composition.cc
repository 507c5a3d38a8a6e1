#include "src/answer/compose/summary_composition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/text/unicode.h"
#include "src/answer/compose/summary_senses.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/words/word_forms.h"
#include "src/answer/scoring/name_words.h"
#include "src/json/bounded_json.h"
#include "src/json/json_document.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

// Summary keys: "t" SEP name SEP kind for one subject, "p" SEP smaller SEP larger for two.
constexpr char kKeySeparator = '\x1F';
constexpr std::string_view kOneSubjectKey = "t";
constexpr std::string_view kTwoSubjectKey = "p";
constexpr std::string_view kPairHeading = "How {} and {} relate";
// Sources are read for this many fact ids of a sentence at most.
constexpr std::size_t kSourcedFactsPerSentence = 40;

struct SummaryKind {
  std::string_view word;     // the kind word of the key
  std::string_view heading;  // "{}" is the subject name
};

enum KindIndex : std::size_t { kIs, kDoes, kAffects, kCauses, kLeads, kFound, kContains, kCautions };

constexpr auto kKinds = std::to_array<SummaryKind>({
    {"is", "What {} is"},
    {"does", "What {} does"},
    {"affects", "What affects {}"},
    {"causes", "What causes {}"},
    {"leads", "What {} leads to"},
    {"found", "Where {} is found"},
    {"contains", "What {} contains"},
    {"cautions", "Cautions about {}"},
});

// The kinds a one-subject question's intent asks for, in order. `is_agent` is set when the
// subject phrase stands before the relation phrase the question names.
std::vector<SummaryKind> intent_kinds(const QuestionProfile& profile, bool is_agent) {
  switch (profile.intent) {
    case QuestionIntent::General: return {kKinds[kIs], kKinds[kDoes]};
    case QuestionIntent::Effect: return {kKinds[profile.seeks_remedy ? kAffects : kDoes]};
    case QuestionIntent::Cause: return {kKinds[is_agent ? kLeads : kCauses]};
    case QuestionIntent::Source: return {kKinds[is_agent ? kContains : kFound]};
    case QuestionIntent::Risk: return {kKinds[kCautions]};
    case QuestionIntent::Definition: return {kKinds[kIs]};
    case QuestionIntent::Amount: return {};
  }
  return {};
}

// A question about what its subject holds asks for that first, then what its intent asks for.
std::vector<SummaryKind> kinds_for(const QuestionProfile& profile, bool is_agent) {
  std::vector<SummaryKind> kinds = intent_kinds(profile, is_agent);
  if (profile.asks_contents && (kinds.empty() || kinds.front().word != kKinds[kContains].word))
    kinds.insert(kinds.begin(), kKinds[kContains]);
  return kinds;
}

// One summary to look for: under each key in turn, in every module before the next module.
struct Candidate {
  struct Keyed {
    std::string key;
    std::string heading;
  };
  std::vector<Keyed> keys;
};

std::string one_subject_key(std::string_view name, std::string_view kind) {
  std::string key(kOneSubjectKey);
  ((key += kKeySeparator) += name) += kKeySeparator;
  key += kind;
  return key;
}

// The stored name of the entity a subject phrase names, lower-cased; the phrase itself when no
// module knows it.
std::string resolve_subject_name(const KnowledgeBase& base, const QuestionPhrase& phrase) {
  for (const EntityRef& ref : phrase.entities) {
    const ModuleFile* module = base.module_at(ref.module_index);
    std::string name = module != nullptr ? to_lower(read_entity_name(*module, ref.entity_id)) : std::string();
    if (!name.empty()) return name;
  }
  return join_tokens(phrase.words);
}

// The summary of one kind about a subject. A module may keep a summary under the very word
// asked ("ubiquitous"), another word of the entity ("omnipresent") that it names: that one
// answers first. A sense that the answer picks among the word's senses is asked by its own name
// alone, since the word names another sense, and headed by the word ("What seal is" for "seal
// (pinniped mammal)").
Candidate subject_candidate(const KnowledgeBase& base, const QuestionPhrase& subject, const SummaryKind& kind,
                            const std::optional<std::string>& sense) {
  const std::string name = resolve_subject_name(base, subject);
  const std::string asked = join_tokens(subject.words);
  const auto heading = [&kind](std::string_view text) { return fmt::format(fmt::runtime(kind.heading), text); };
  const auto keyed = [&](const std::string& text) {
    return Candidate::Keyed{one_subject_key(text, kind.word), heading(without_qualifier(text))};
  };
  if (sense && *sense != name) return {{{one_subject_key(*sense, kind.word), heading(without_qualifier(*sense))}}};
  // "what is a bear": the word itself names the verb, its noun reading the animal asked about;
  // not where the question fixed the sense ("the capital of germany" asked as "berlin").
  if (subject.noun && !subject.sense_fixed) {
    if (const std::optional<std::string> noun = find_noun_reading_name(base, asked)) {
      Candidate candidate{{{one_subject_key(*noun, kind.word), heading(without_qualifier(*noun))}}};
      if (name != *noun) candidate.keys.push_back(keyed(name));
      return candidate;
    }
  }
  Candidate candidate;
  // A subject whose sense the question fixed answers by that sense's name before the word's.
  if (asked != name && !subject.sense_fixed) candidate.keys.push_back(keyed(asked));
  candidate.keys.push_back(keyed(name));
  if (asked != name && subject.sense_fixed) candidate.keys.push_back(keyed(asked));
  return candidate;
}

// The sense of the subject that the answer's facts speak of, where the question picks one: a
// copular question its first subject's, a two-sided question each side's.
std::optional<std::string> picked_sense(const KnowledgeBase& base, const QuestionProfile& profile,
                                        const QuestionPhrase& subject, std::span<const SupportingFact> facts) {
  if (!profile.copular && !profile.two_sided) return std::nullopt;
  return find_sense_in_facts(base, profile, subject, facts);
}

std::vector<Candidate> make_candidates(const KnowledgeBase& base, const QuestionProfile& profile,
                                       std::span<const SupportingFact> facts) {
  const auto subjects = select_subject_phrases(profile.phrases);
  std::vector<Candidate> candidates;
  if (subjects.size() == 1) {
    const QuestionPhrase& subject = subjects[0];
    const bool is_agent = profile.relation_hint && subject.position < profile.relation_start;
    const std::optional<std::string> sense = picked_sense(base, profile, subject, facts);
    for (const SummaryKind& kind : kinds_for(profile, is_agent)) {
      candidates.push_back(subject_candidate(base, subject, kind, sense));
    }
  } else if (subjects.size() == 2) {
    const std::string a = resolve_subject_name(base, subjects[0]);
    const std::string b = resolve_subject_name(base, subjects[1]);
    if (a != b) {
      std::string key(kTwoSubjectKey);
      ((key += kKeySeparator) += std::min(a, b)) += kKeySeparator;
      key += std::max(a, b);
      candidates.push_back({{{std::move(key), fmt::format(fmt::runtime(kPairHeading), a, b)}}});
      // What the question asks about is defined: each side of a comparison, the first subject
      // of a copular question ("is a tomato a fruit").
      const std::size_t defined = profile.two_sided ? 2 : profile.copular ? 1 : 0;
      for (std::size_t i = 0; i < defined; ++i) {
        const std::optional<std::string> sense = picked_sense(base, profile, subjects[i], facts);
        candidates.push_back(subject_candidate(base, subjects[i], kKinds[kIs], sense));
      }
      // "which city is the capital of egypt": the other subject only names the kind of the
      // answer; the asked one is summed up as a lone subject would be.
      if (defined == 0 && subjects[0].get().answer_kind != subjects[1].get().answer_kind) {
        const QuestionPhrase& asked = subjects[0].get().answer_kind ? subjects[1] : subjects[0];
        const bool is_agent = profile.relation_hint && asked.position < profile.relation_start;
        for (const SummaryKind& kind : kinds_for(profile, is_agent))
          candidates.push_back(subject_candidate(base, asked, kind, std::nullopt));
      }
    }
  }
  return candidates;
}

struct StoredSentence {
  std::string text;
  std::vector<std::uint32_t> fact_ids;
};

// The sentences of a summary record that have a text and at least one fact id of the module;
// none when the record is unusable. Records are read on the workers while they answer, so the
// record is held in a document that ends without allocating.
std::optional<std::vector<StoredSentence>> read_record(std::string_view document, std::uint64_t fact_count) {
  auto parsed = parse_bounded_json(document, limits_by_size(document.size()));
  if (!parsed) return std::nullopt;
  const JsonDocument record(std::move(*parsed));
  const nlohmann::ordered_json& json = record.json();
  if (!json.is_object()) return std::nullopt;
  const auto entries = json.find("s");
  if (entries == json.end() || !entries->is_array()) return std::nullopt;

  std::vector<StoredSentence> sentences;
  for (const auto& entry : *entries) {
    if (!entry.is_array() || entry.size() < 2 || !entry[0].is_string() || !entry[1].is_array()) return std::nullopt;
    StoredSentence sentence{std::string(trim_white_space(entry[0].get_ref<const std::string&>())), {}};
    for (const auto& id : entry[1]) {
      // Ids must be non-negative integers naming a fact of this module.
      if (!id.is_number_integer() || (!id.is_number_unsigned() && id.get<std::int64_t>() < 0)) continue;
      const auto value = id.get<std::uint64_t>();
      if (value < fact_count && value <= UINT32_MAX) sentence.fact_ids.push_back(static_cast<std::uint32_t>(value));
    }
    if (!sentence.text.empty() && !sentence.fact_ids.empty()) sentences.push_back(std::move(sentence));
  }
  if (sentences.empty()) return std::nullopt;
  return sentences;
}

std::vector<SummarySource> read_sources(const ModuleFile& module, std::span<const std::uint32_t> fact_ids) {
  std::vector<SummarySource> sources;
  for (const std::uint32_t fact_id : fact_ids.first(std::min(fact_ids.size(), kSourcedFactsPerSentence))) {
    const auto fact = read_fact_row(module, fact_id);
    if (!fact) continue;
    const auto source = read_source_row(module, fact->source_id);
    if (!source) continue;
    SummarySource pair{source->title, clean_stored_text(source->locator)};
    if (std::find(sources.begin(), sources.end(), pair) == sources.end()) sources.push_back(std::move(pair));
  }
  return sources;
}

// The section for the candidate from the first module holding a usable record under one of its
// keys, the keys tried in order within each module.
std::optional<SummarySection> find_section(const KnowledgeBase& base, const Candidate& candidate) {
  for (const ModuleHandle& module : base.modules) {
    const ModuleTable* table = module ? module->table(qem::kSummaryTable) : nullptr;
    if (table == nullptr) continue;
    for (const Candidate::Keyed& keyed : candidate.keys) {
      const auto row = find_row_by_key(*module, *table, keyed.key);
      if (!row || row->second.size() <= keyed.key.size()) continue;
      const std::string_view document = std::string_view(row->second).substr(keyed.key.size() + 1);
      auto sentences = read_record(document, module->fact_count);
      if (!sentences) continue;

      SummarySection section{keyed.heading, {}};
      for (StoredSentence& sentence : *sentences) {
        section.sentences.push_back({std::move(sentence.text), read_sources(*module, sentence.fact_ids)});
      }
      return section;
    }
  }
  return std::nullopt;
}

bool has_summary_tables(const KnowledgeBase& base) {
  return std::any_of(base.modules.begin(), base.modules.end(), [](const ModuleHandle& module) {
    return module && (module->table(qem::kSummaryTable) || module->table(qem::kGroupKeyTable));
  });
}

}  // namespace

std::vector<SummarySection> compose_summary(const KnowledgeBase& base, std::string_view question) {
  if (!has_summary_tables(base)) return {};
  return compose_summary(base, profile_question(base, question));
}

std::vector<SummarySection> compose_summary(const KnowledgeBase& base, const QuestionProfile& profile,
                                            std::span<const SupportingFact> facts) {
  std::vector<SummarySection> sections;
  if (!has_summary_tables(base)) return sections;
  for (const Candidate& candidate : make_candidates(base, profile, facts)) {
    if (auto section = find_section(base, candidate)) sections.push_back(std::move(*section));
  }
  return sections;
}

}  // namespace tolvaran
