#pragma once
// What the question code hands to keyword search and what comes back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvaran {

struct SearchEntry {
  // The entry's words in order; each word is a list of forms: the word itself, then its variants.
  std::vector<std::vector<std::string>> words;
  float weight = 1.0f;
  bool required = false;
  // The entity field all words must match for the phrase bonus: 0 object, 1 subject, 2 none.
  std::uint8_t phrase_field = 2;
};

struct SearchRequest {
  std::vector<SearchEntry> entries;
  std::optional<std::string> relation_text;
  std::vector<std::string> relation_names;
  std::vector<std::string> excluded_relations;  // no fact of these relations is found
  std::size_t limit = 250;
};

struct SearchHit {
  std::string module;  // the name of the module index that found it (the module file's stem)
  std::uint32_t fact_id = 0;
  float score = 0.0f;
};

}  // namespace tolvaran
