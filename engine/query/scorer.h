#pragma once
// Scorer: a DocSet that also scores the doc it stands on. Scorers are owned through
// ScorerBox; kind_tag, with kind_cast and kind_take, recognises a concrete scorer in a list.
#include <cstdint>
#include <memory>

#include "engine/query/doc_set.h"
#include "engine/query/kind_tag.h"

namespace orvalin {

// Scores are 32-bit floats; every score computation is done in them.
using Score = float;

class Scorer : public DocSet {
 public:
  virtual KindTag kind_tag() const = 0;
  // The score of the current doc.
  virtual Score score() = 0;
};

using ScorerBox = std::unique_ptr<Scorer>;

// A document of a searcher: the ordinal of its segment and its doc id there.
struct DocAddress {
  std::uint32_t segment_ord = 0;
  DocId doc_id = 0;
  bool operator==(const DocAddress&) const = default;
};

}  // namespace orvalin
