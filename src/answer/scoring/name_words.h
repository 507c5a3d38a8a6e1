#pragma once
// Entity names as candidate scoring reads them, kept for one question: the hits of a question
// name about a third as many distinct entities as they refer to, so each name is read,
// tokenised, stemmed and looked up among the question's words once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/module_row.h"
#include "src/answer/scoring/phrase_term_index.h"
#include "src/answer/words/sense_names.h"
#include "src/modules/module_file.h"

namespace tolvaran {

struct NameWords {
  std::string name;                 // as read_entity_name gives it
  std::vector<std::string> tokens;  // tokenize(name)
  std::vector<TokenSlots> slots;    // the question's word positions each token matches
  std::size_t unqualified_words = 0;  // tokens before a qualifier in parentheses: 1 for "oak (tree)"
  // sorted_stems of the tokens without stopwords and without a qualifier in parentheses at the
  // end of the name ("tree" of "oak (tree)")
  std::vector<std::string> stems;
};


class NameWordsCache {
 public:
  // `index` is the question's, and must outlive the cache.
  explicit NameWordsCache(const PhraseTermIndex& index) : index_(index) {}

  // The entity's words, read on first use. `module` is the module at `module_position`. The
  // reference stays valid as long as the cache.
  const NameWords& look_up(const ModuleFile& module, std::uint64_t module_position, std::uint32_t entity_id);

  // The words of a name that no entity carries, read each time.
  NameWords words_of(std::string name) const;

 private:
  const PhraseTermIndex& index_;
  ModuleRowMap<NameWords> entries_;
};

}  // namespace tolvaran
