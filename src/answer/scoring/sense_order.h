#pragma once
// A question about one word asks about the sense people use most: facts come in the order of
// use of the senses they speak of ("another word for tired" leads with "exhausted", not "banal";
// "opposite of brave" with "cowardly", not the "colourless" of the showy sense), and a fact that
// speaks of other words only ("Light-footed is the opposite of heavy-footed" for "heavy") after
// the word's own. A module's evidence counts say how often each sense is used (WordNet's tagged
// texts); the sense that the word names in its module leads whatever its count, since the module
// names a word after another sense only where the counts are evidence.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/answer/question/question_profile.h"
#include "src/answer/facts/module_row.h"
#include "src/answer/scoring/scored_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The senses of the one subject phrase of a question, as the facts of its candidates speak of
// them. Judges nothing for a question with no subject phrase or several.
class AskedWordSenses {
 public:
  explicit AskedWordSenses(const QuestionProfile& profile);

  // Whether a question word is judged.
  bool judges() const { return word_.has_value(); }
  // The lower-cased words of the subject phrase; empty when none is judged.
  std::string_view word() const { return word_ ? std::string_view(*word_) : std::string_view(); }
  // Whether the module files the words, a bare name (is_bare_name), under this entity of another
  // name ("tributary" under "feeder (branch)", "upset stomach" under "indigestion"): they name it
  // as surely as its own name does. A description filed so ("capital of france" for Paris) is
  // not; its facts say how they answer it by their words.
  bool files_word_under(std::uint64_t module, std::uint32_t entity_id, std::string_view name) const;

  struct FactSides {
    std::uint64_t module = 0;  // the fact's module position
    std::uint32_t subject_id = 0;
    std::uint32_t object_id = 0;
    std::string_view subject_name;
    std::string_view object_name;
    // The fact gives another word for its one entity, and the asked word is one of its two words.
    bool other_word_of_asked = false;
    // The fact states word forms of its entity's other words, not of the asked word.
    bool others_word_form = false;
    std::uint32_t evidence = 0;
  };

  // The sense of the asked word that the fact speaks of: the entity that the word names ("brave",
  // "brave (people)", or the entity its module files the word under), its subject before its
  // object, or the entity of an other-word fact that holds the word. The evidence counts the
  // sense's uses where the sense is the fact's subject.
  SpokenSense judge(const FactSides& fact) const;

 private:
  std::optional<std::string> word_;  // lower-cased words of the subject phrase
  ModuleRowSet named_;               // the entity each module files the word under
  bool bare_name_ = false;
};

// Gives each fact its sense penalty and orders the facts by score again, when the question asks
// about one word: in a module whose facts speak of one of its senses or more, nothing for the
// sense the word names or one used at least as often, more the less a sense is used beside it,
// and the most for a fact about other words only ("A kind of hypocrisy is crocodile tears" for
// "types of crocodile"). `scored` is in score order; the facts of a module that knows no sense of
// the word keep their scores. Where the question fixed the sense (QuestionPhrase::sense_fixed),
// the facts about the word's other senses leave.
void order_by_sense_use(std::vector<ScoredFact>& scored, const QuestionProfile& profile);

}  // namespace tolvaran
