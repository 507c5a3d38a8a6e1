#pragma once
// One phrase of a question's analysis: words copied from the question's lower-cased tokens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "src/answer/entities/phrase_kind.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/words/word_set.h"

namespace tolvaran {

struct QuestionPhrase {
  std::vector<std::string> words;
  // Per word position, the words accepted in its place: the aspect phrase's one set, or each
  // word's variant terms (searched_words.h).
  std::vector<WordSet> alternatives;
  // Token index where the phrase starts; the aspect phrase carries the token count.
  std::uint64_t position = 0;
  float weight = 0.0f;
  bool is_subject = false;
  // The question reads the phrase as a noun ("what is a bear", "is a koala a bear"): its
  // entities are looked up by their noun reading first (noun_reading.h).
  bool noun = false;
  // In a question about risks, a subject that is not what is taken but what it is taken with or
  // in (a medicine, a state): the answer asks about the other subject first.
  bool circumstance = false;
  // Of those, one that names medicines or other things in general ("any medicine", "any
  // supplements" beside warfarin), or that no module knows ("blood thinners"): the cautions about
  // particular ones answer it, and no fact need name it beside what is taken.
  bool medicines_in_general = false;
  // A subject after "which" or "what" beside another subject ("canberra is the capital of which
  // country"): the answer is a thing of this kind, which a fact names by an entity whose broader
  // terms reach it ("Australia has Canberra as a part").
  bool answer_kind = false;
  // Of a subject, the entities that its words name (read_phrase_entities), resolved once when the
  // profile is made: every later stage reads them here.
  std::vector<EntityRef> entities = {};
  // Of a subject read as a noun, the entities its noun reading names apart from what the words
  // name by themselves (find_noun_readings: "bear (noun)" beside "bear" the verb), resolved once
  // with its entities.
  std::vector<EntityRef> noun_readings = {};
  // Of a subject asked by its entity's name in place of the question's wording ("capital of
  // canada" asked as "ottawa"): its entities are the sense asked, and the name's other senses
  // (the Ottawa people) are not.
  bool sense_fixed = false;
  // Of a subject, the kind of thing the modules say it names (find_phrase_kind), read once when
  // the profile is made: its senses of that kind are the ones asked ("cold" the illness, not the
  // temperature; "ginger" the root, not the colour).
  PhraseKind kind = PhraseKind::Unknown;
  // Of a subject that names its entities only by another of their names ("mount everest" for
  // "Everest"), the words of the entity's own name and their variants (searched_words.h), which
  // retrieval searches when the question's words find nothing; empty otherwise.
  std::vector<std::string> entity_name = {};
  std::vector<WordSet> entity_name_alternatives = {};
};

inline std::size_t count_subject_phrases(std::span<const QuestionPhrase> phrases) {
  return static_cast<std::size_t>(
      std::count_if(phrases.begin(), phrases.end(), [](const QuestionPhrase& p) { return p.is_subject; }));
}

}  // namespace tolvaran
