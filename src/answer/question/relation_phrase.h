#pragma once
// The run of question tokens that names a relation through the knowledge base's relation words.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct RelationPhrase {
  std::string relation;    // relation name, e.g. CAUSES
  std::size_t start = 0;   // first token of the run
  std::size_t length = 0;  // tokens in the run
  // The run is a plural noun and "of" ("kinds of", "parts of") whose singular ends another
  // relation's words ("is a kind of", "part of"): it asks for the many things that stand so to
  // what follows it, which holds them and is the subject of the relation named.
  bool holder_follows = false;

  bool covers(std::size_t token) const { return token >= start && token - start < length; }
};

// The longest run of tokens (at most max_relation_words), leftmost among equally long ones,
// whose words joined by single spaces are longer than 2 bytes and a key of relation_words.
std::optional<RelationPhrase> find_relation_phrase(const KnowledgeBase& base, std::span<const std::string> tokens);

}  // namespace tolvaran
