/*
 * Filters aspect words out of the matched names, falling back to all positions so that a non-empty
 * list never gives an empty result.
 */
#include "src/answer/topic_entities.h"

#include <numeric>

#include "src/answer/aspect_words.h"

namespace tolvaran {

std::vector<std::size_t> select_topic_entities(std::span<const std::string> names) {
  // Gives {} for no names and {0} for one, which skips the aspect test.
  if (names.size() <= 1) return std::vector<std::size_t>(names.size(), 0);
  std::vector<std::size_t> topics;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!is_aspect_word(names[i])) topics.push_back(i);
  }
  if (topics.empty()) {
    topics.resize(names.size());
    std::iota(topics.begin(), topics.end(), std::size_t{0});
  }
  return topics;
}

}  // namespace tolvaran
