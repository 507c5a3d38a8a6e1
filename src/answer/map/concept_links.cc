#include "src/answer/map/concept_links.h"

#include <algorithm>
#include <string>
#include <utility>

#include "src/answer/map/link_direction.h"

namespace tolvaran {
namespace {

// The relation's length first keeps pairs apart whatever bytes the texts hold.
std::string pair_key(std::string_view relation, std::string_view object) {
  std::string key = std::to_string(relation.size());
  key += ':';
  key += relation;
  key += object;
  return key;
}

}  // namespace

void LinkTally::add(std::string_view relation, std::string_view object, std::uint64_t count) {
  const auto [it, inserted] = positions_.try_emplace(pair_key(relation, object), links_.size());
  if (!inserted) {
    links_[it->second].count += count;
    return;
  }
  // The same link read from its other end ("IS_A" one way, "HAS_KIND <-" the other) is drawn
  // once, under the label it was first seen with.
  const auto mirror = std::find_if(links_.begin(), links_.end(), [relation, object](const ConceptLeaf& link) {
    return link.object == object && labels_state_same_link(link.relation, relation);
  });
  if (mirror != links_.end()) {
    it->second = static_cast<std::size_t>(mirror - links_.begin());
    mirror->count += count;
    return;
  }
  links_.push_back({std::string(relation), std::string(object), count});
}

std::uint64_t LinkTally::total() const {
  std::uint64_t sum = 0;
  for (const ConceptLeaf& link : links_) sum += link.count;
  return sum;
}

std::vector<ConceptLeaf> LinkTally::take_links() {
  positions_.clear();
  return std::exchange(links_, {});
}

void sort_links_by_object(std::vector<ConceptLeaf>& links) {
  std::stable_sort(links.begin(), links.end(), [](const ConceptLeaf& a, const ConceptLeaf& b) {
    return a.count != b.count ? a.count > b.count : a.object < b.object;
  });
}

void sort_links_by_relation(std::vector<ConceptLeaf>& links) {
  std::stable_sort(links.begin(), links.end(), [](const ConceptLeaf& a, const ConceptLeaf& b) {
    return a.count != b.count ? a.count > b.count : a.relation < b.relation;
  });
}

}  // namespace tolvaran
