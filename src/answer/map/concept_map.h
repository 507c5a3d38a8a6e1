#pragma once
// The concept map of an answer: the question's subject at the centre, the entities related to
// it around it (branches), and how each of those relates to others (links).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct ConceptLeaf {
  // The relation read from the branch's entity to the object: the module's relation name
  // (empty when the fact has none), or for a fact that runs from the object to the entity the
  // module's name of the other reading (HAS_KIND for IS_A), else the name followed by " <-".
  // Neighbour expansion labels its links with the name and " ->" or " <-".
  std::string relation;
  std::string object;
  std::uint64_t count = 0;  // facts behind the link

  friend bool operator==(const ConceptLeaf&, const ConceptLeaf&) = default;
};

struct ConceptBranch {
  std::string entity;
  std::vector<ConceptLeaf> links;  // at most kMaxConceptLinks, strongest first
  std::uint64_t count = 0;         // fact ends that named the entity, or its neighbour weight

  friend bool operator==(const ConceptBranch&, const ConceptBranch&) = default;
};

struct ConceptMap {
  std::string center;  // the subject text as the caller passed it
  std::vector<ConceptBranch> branches;  // most relevant first

  friend bool operator==(const ConceptMap&, const ConceptMap&) = default;
};

inline constexpr std::size_t kMaxConceptBranches = 8;
inline constexpr std::size_t kMaxConceptLinks = 5;

// Builds the map around `subject` from the answer's facts, topping up with neighbour expansion
// when fewer than three branches come out and filling thin branches from the modules' fact
// tables. Each entity is drawn once, ASCII letter case aside: as the centre, else as a topic,
// else as the first leaf that names it (links the answer's facts state before links read from
// the modules, earlier branches first). Never fails; with nothing known the map has only its
// centre.
ConceptMap build_concept_map(const KnowledgeBase& base, std::string subject, std::span<const SupportingFact> facts);

}  // namespace tolvaran
