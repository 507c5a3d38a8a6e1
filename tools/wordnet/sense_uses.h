#pragma once
// How often the tagged texts behind WordNet use each word of each synset, by cntlist.rev. A count
// line names its sense by key: the word lower-cased with underscores for spaces, the synset type
// (1 noun, 2 verb, 3 adjective, 4 adverb, 5 adjective satellite), the lexicographer file, the
// word's lexical id and, for a satellite, the first word of its head synset with that word's
// lexical id ("heavy%5:00:00:thick:02"). A key that the data files give to no word, or to two, is
// left out.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class SenseUses {
 public:
  explicit SenseUses(const Dictionary& dictionary);

  // The count of `word` (compared ignoring case) as a word of dictionary.synsets[synset]; 0 when
  // the word is none of its words or has no count.
  std::uint32_t count(std::size_t synset, std::string_view word) const;

  // The counts of all the words of dictionary.synsets[synset] together: how often the texts use
  // the sense, by any of its words.
  std::uint32_t total(std::size_t synset) const;

 private:
  const Dictionary& dictionary_;
  std::unordered_map<std::uint64_t, std::uint32_t> counts_;  // synset << 16 | word number
};

}  // namespace tolvaran::wordnet
