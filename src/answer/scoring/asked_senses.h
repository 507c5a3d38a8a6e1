#pragma once
// Which sense of a subject the question asks about when the question tells them apart: the kind
// a copular question names ("what kind of animal is a seal" and "is a seal an animal" ask about
// the seal whose broader terms reach "animal", the pinniped, not the device that the word names
// first; when no sense reaches the kind, the word's noun reading: "is a bat a bird" asks about
// the animal, not the verb), or an article that reads the word as a noun ("what is a bear" asks
// about the animal that the module files under "bear (noun)", not the verb that "bear" names).
#include <optional>
#include <span>
#include <string>

#include "src/answer/entities/phrase_kind.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/facts/module_row.h"
#include "src/answer/question/question_profile.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

class AskedSenses {
 public:
  // Nothing is judged.
  AskedSenses() = default;
  // Judges the senses of `word` (the entities named so, a qualifier aside, case ignored) that
  // are the subject or object of one of `facts` against the kind `hint`.
  AskedSenses(const KnowledgeBase& kb, std::string_view word, std::span<const std::string> hint,
              std::span<const ModuleRow> facts);

  // Judges the senses of `word` that are the subject or object of one of `facts`, and the
  // entities of `nouns` (its noun readings), as asked about when they are one of `nouns`.
  static AskedSenses read_as_noun(const KnowledgeBase& kb, std::string_view word, const ModuleRowSet& nouns,
                                  std::span<const ModuleRow> facts);

  // Judges the senses of `word` (and the entities `named` that the question's words name, "cold"
  // filed as "common cold") that are the subject or object of one of `facts` as asked about when
  // they are things of `kind` (find_entity_kind), in the modules that file some sense of the
  // word under it. The others are then not asked about at all (excludes_others).
  static AskedSenses of_kind(const KnowledgeBase& kb, std::string_view word, std::span<const EntityRef> named,
                             PhraseKind kind, std::span<const ModuleRow> facts);

  // For a sense of the word, whether the question asks about it; none when the entity is no
  // sense of the word, or when no sense reaches the kind and no module keeps a noun reading
  // among them (the question's words then decide).
  std::optional<bool> judge(ModuleRow entity) const;
  // Whether some sense is judged asked about: judge() says nothing otherwise.
  bool judges() const { return any_fits_; }
  // Whether a sense judged not asked about is another thing than the one asked ("ginger" the
  // colour beside a remedy), not merely a sense the question does not single out.
  bool excludes_others() const { return excludes_others_; }

 private:
  ModuleRowMap<bool> senses_;
  bool any_fits_ = false;
  bool excludes_others_ = false;
};

// The senses of a subject phrase of the profile that the question asks about, judged over
// `facts`: those of the first subject of a copular question by the kind it names, those of a
// subject read as a noun by its noun readings. Scoring ranks by this judgement and the summary
// defines the sense it picks. Any other subject whose kind the modules know is asked about in
// its senses of that kind, else, when read as a noun, in its noun readings; nothing is judged
// for other phrases.
AskedSenses judge_phrase_senses(const KnowledgeBase& kb, const QuestionProfile& profile, const QuestionPhrase& phrase,
                                std::span<const ModuleRow> facts);

}  // namespace tolvaran
