#pragma once
// Noun senses that name a particular drug: below "drug" (noun.artifact) and without narrower
// kinds of their own. They are named as substances are ("Warfarin is a kind of anticoagulant"),
// while a class of drugs is counted ("An anticoagulant is a kind of medicine"). The glosses use
// most drug names too rarely to tell.
#include <cstddef>
#include <vector>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class ParticularDrugs {
 public:
  explicit ParticularDrugs(const Dictionary& dictionary);

  bool contains(std::size_t synset) const { return synset < drugs_.size() && drugs_[synset]; }

 private:
  std::vector<bool> drugs_;
};

}  // namespace tolvaran::wordnet
