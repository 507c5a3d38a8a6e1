#pragma once
// The concept map of an answer: the question's subject at the centre, the entities related to
// it around it (branches), and how each of those relates to others (links).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/retrieval/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct ConceptLeaf {
  // A relation name as the module stores it (empty when the fact has none); on links made by
  // neighbour expansion, the name followed by " ->" or " <-".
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

// Builds the map around `subject` from the answer's facts, filling thin branches from the
// modules' fact tables and topping up with neighbour expansion when fewer than three branches
// come out. Never fails; with nothing known the map has only its centre.
ConceptMap build_concept_map(const KnowledgeBase& base, std::string subject, std::span<const SupportingFact> facts);

}  // namespace tolvaran
