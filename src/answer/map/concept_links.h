#pragma once
// Tallies of concept-map links and their two orders. Links are kept in the order their
// (relation, object) pair was first counted; the hash map only finds them again, so equal
// sort keys keep first-seen order and no output depends on hashing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes/keyed_hash.h"
#include "src/answer/map/concept_map.h"

namespace tolvaran {

class LinkTally {
 public:
  void add(std::string_view relation, std::string_view object, std::uint64_t count);

  std::uint64_t total() const;
  bool empty() const { return links_.empty(); }
  // The counted links in first-seen order; the tally is left empty.
  std::vector<ConceptLeaf> take_links();

 private:
  std::vector<ConceptLeaf> links_;
  KeyedTextMap<std::size_t> positions_;  // encoded (relation, object) -> index into links_
};

// Stable: count descending, then object bytes ascending.
void sort_links_by_object(std::vector<ConceptLeaf>& links);
// Stable: count descending, then relation bytes ascending.
void sort_links_by_relation(std::vector<ConceptLeaf>& links);

}  // namespace tolvaran
