#pragma once
// What a question is about and what kind of answer it wants; built once per question and
// owned by the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/answer/facts/module_row.h"
#include "src/answer/question/question_frame.h"
#include "src/answer/question/question_intent.h"
#include "src/answer/question/question_phrase.h"

namespace tolvaran {

struct QuestionProfile {
  // Subject phrases from entity matches, then leftover words, then at most one aspect phrase.
  std::vector<QuestionPhrase> phrases;
  // The relation name that a run of question words stands for, if any.
  std::optional<std::string> relation_hint;
  // First token of that run; meaningful only when relation_hint is present.
  std::uint64_t relation_start = 0;
  // The relation words ask for what the phrase after them holds ("kinds of tea", "parts of a
  // car"): that phrase is the relation's subject (RelationPhrase::holder_follows).
  bool relation_holder_follows = false;
  // Exactly one subject phrase, preceded by a help word and no aspect word.
  bool seeks_remedy = false;
  // The question asks what a subject phrase holds ("what's in spinach", "what does spinach
  // contain"): that subject is the holder in the facts that answer it.
  bool asks_contents = false;
  // Of a question that asks what holds its subject, it asks for things taken ("foods high in
  // iron"): the holders that the modules know as taken answer first (spinach, not steel).
  bool asks_taken_holders = false;
  QuestionIntent intent = QuestionIntent::General;
  // The question asks about risks, by its frame (frame_asks_about_risks) or by naming both ends of a
  // caution that a module states: its answer leads with cautions and suggests no products. Its
  // intent is Risk unless it asks how much.
  bool about_risks = false;
  // Nothing is offered for sale beside the answer: the question asks about risks, or names
  // someone besides the asker, a state or an amount (RiskShape).
  bool withholds_products = false;
  // The relation words open the question and begin with "is" or "are" ("is a whale a mammal"):
  // the first subject phrase is what the question asks about.
  bool copular = false;
  // Of a copular question, the words of the kind it asks about: "bird" in "what kind of bird is
  // a penguin" and in "is a penguin a bird". A sense of the first subject whose broader terms
  // reach it is the one asked about.
  std::vector<std::string> kind_hint = {};
  // Two subject phrases that the question compares or relates ("the difference between x and
  // y", "x vs y"): the answer leads with both.
  bool two_sided = false;
  // Of those, the question compares them ("difference", "vs", "compare", "is x the same as y",
  // "x or y") rather than asks how they relate: each side leads with what it is.
  bool compares = false;
  // Of two subjects, the question asks whether they are one ("is x the same as y").
  bool asks_if_same = false;
  // The links the modules hold that took a subject that no remedy fact speaks of to the entity
  // asked in its place ("queasy" to nausea): the answer shows them beside that entity's facts.
  std::vector<ModuleRow> reached_by = {};
  // How the question is put: its people, verb of taking and complements.
  QuestionFrame frame = {};
};

}  // namespace tolvaran
