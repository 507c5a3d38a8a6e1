#pragma once
// Facts and branches written briefly, for the composition tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <ostream>

#include "src/answer/compose/summary_composition.h"
#include "src/answer/map/concept_map.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/answer/facts/supporting_facts.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran {

// Readable failure messages.
inline void PrintTo(const ConceptLeaf& leaf, std::ostream* out) {
  *out << "{\"" << leaf.relation << "\", \"" << leaf.object << "\", " << leaf.count << "}";
}
inline void PrintTo(const ConceptBranch& branch, std::ostream* out) {
  *out << "\n  \"" << branch.entity << "\" " << branch.count << ":";
  for (const ConceptLeaf& leaf : branch.links) PrintTo(leaf, (*out << " ", out));
}
inline void PrintTo(const SummarySection& section, std::ostream* out) {
  *out << "\n  \"" << section.heading << "\"";
  for (const SummarySentence& sentence : section.sentences) {
    *out << "\n    \"" << sentence.text << "\"";
    for (const SummarySource& source : sentence.sources) *out << " (\"" << source.title << "\", \"" << source.url << "\")";
  }
}

}  // namespace tolvaran

namespace tolvaran::testing {

// `times` copies of the stored fact (subject, relation, object); an absent relation or object
// is stored as none.
inline void add_facts(writer::ModuleDescription& description, const std::string& subject, std::optional<std::string> relation,
                      std::optional<std::string> object, int times = 1, std::optional<std::uint32_t> source = {}) {
  for (int i = 0; i < times; ++i) description.facts.push_back({subject, relation, object, 1.0, 1, source, "A stored fact."});
}

inline SupportingFact answer_fact(std::string subject, std::string relation, std::string object) {
  SupportingFact fact;
  fact.subject = std::move(subject);
  fact.relation = std::move(relation);
  fact.object = std::move(object);
  return fact;
}

// The fact as the answer carries it, with where the knowledge base stores it: the first fact of
// the same subject, relation and object. As given when none is stored so.
inline SupportingFact as_stored(const KnowledgeBase& base, SupportingFact fact) {
  for (std::uint64_t m = 0; m < base.modules.size(); ++m) {
    const std::uint64_t count = base.modules[m] ? base.modules[m]->fact_count : 0;
    for (std::uint32_t id = 0; id < count; ++id) {
      const std::optional<SupportingFact> stored = build_supporting_fact(base, m, id, 0.0f, false);
      if (stored && stored->subject == fact.subject && stored->relation == fact.relation &&
          stored->object == fact.object) {
        fact.stored_at = stored->stored_at;
        return fact;
      }
    }
  }
  return fact;
}

inline ConceptBranch branch(std::string entity, std::uint64_t count, std::vector<ConceptLeaf> links = {}) {
  return {std::move(entity), std::move(links), count};
}

}  // namespace tolvaran::testing
