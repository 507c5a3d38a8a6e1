#pragma once
// A supporting fact scored against one question for one keyword-search hit, with the eight
// components whose sum is its score.
#include <cstdint>
#include <optional>

#include "src/answer/facts/supporting_fact.h"

namespace tolvaran {

// The sense of a question's one subject word that a fact speaks of (sense_order.h).
struct SpokenSense {
  // The entity of that sense in the fact's module; none when the fact speaks of other words
  // only ("Light-footed is the opposite of heavy-footed" for "heavy").
  std::optional<std::uint32_t> entity;
  bool named = false;      // the sense that the word itself names in its module
  std::uint32_t uses = 0;  // the fact's evidence where it counts the uses of that sense, else 0
};

struct ScoredFact {
  SupportingFact fact;  // built without its source; fact.score holds the total
  std::uint64_t module_position = 0;
  float cov = 0.0f;         // coverage of the question's phrases, with the subject-phrase bonuses
  float rel = 0.0f;         // relation direction: the question's subject in the expected role
  float intent_fit = 0.0f;  // fit of the relation and words to the question's intent ("int" in the trace)
  float echo = 0.0f;        // penalty: subject and object name the same thing
  float dang = 0.0f;        // penalty: the statement opens with a reference to something outside it
  float sup = 0.0f;         // support: evidence count and confidence
  float txt = 0.0f;         // keyword-search score relative to the best hit
  float sense = 0.0f;       // penalty: a less used sense of the asked word, or none of its senses
  std::uint32_t fact_id = 0;
  // A subject phrase of the question names the fact's subject entity as asked: of two facts
  // that state one link from its two ends, the answer keeps this one.
  bool subject_asked = false;
  // The fact names the first of two or more subject phrases as one of its entities.
  bool names_first_subject = false;
  // How many of the question's subject phrases and content words the fact names whole.
  std::uint8_t named_content = 0;
  // The fact names a circumstance of a question about risks (what something is taken with or
  // in: "warfarin", "pregnancy") as the question names it.
  bool names_circumstance = false;
  SpokenSense spoken_sense = {};
};

// The score of the components, added in their fixed order.
inline float sum_components(const ScoredFact& s) {
  return s.cov + s.rel + s.intent_fit - s.echo - s.dang + s.sup + s.txt - s.sense;
}

}  // namespace tolvaran
