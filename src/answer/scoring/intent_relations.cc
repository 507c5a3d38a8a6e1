#include "src/answer/scoring/intent_relations.h"

#include "src/answer/facts/relation_families.h"

namespace tolvaran {

bool relation_fits_intent(const QuestionProfile& profile, std::string_view name) {
  switch (profile.intent) {
    case QuestionIntent::Effect:
      // A question about what helps one thing wants remedies, not harms.
      if (profile.seeks_remedy && count_subject_phrases(profile.phrases) == 1) {
        return is_benefit_relation(name) && !is_harm_relation(name);
      }
      return is_benefit_relation(name) || is_harm_relation(name);
    case QuestionIntent::Cause:
      return is_cause_relation(name);
    case QuestionIntent::Source:
      return is_composition_relation(name);
    case QuestionIntent::Risk:
      return is_harm_relation(name);
    case QuestionIntent::Definition:
      return is_taxonomy_relation(name) || is_property_relation(name);
    case QuestionIntent::General:
    case QuestionIntent::Amount:
      return false;
  }
  return false;  // an intent byte outside the enumeration fits nothing
}

}  // namespace tolvaran
