#pragma once
// The statements of the module that the wordnet tool makes of a dictionary, in module order.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tools/wordnet/wordnet_module.h"

namespace tolvaran::wordnet {

inline std::vector<std::string> module_statements(const Dictionary& dictionary) {
  const auto made = make_module_description(dictionary, {});
  EXPECT_TRUE(made) << made.error().message;
  std::vector<std::string> statements;
  if (made) {
    for (const writer::FactDescription& fact : made->facts) statements.push_back(fact.statement);
  }
  return statements;
}

// The statements of a dictionary of `nouns`, lines of a data.noun file, whose words of several
// senses `index` lists as index.noun does.
inline std::vector<std::string> noun_statements(std::string_view nouns, std::string_view index = {}) {
  Dictionary dictionary;
  EXPECT_TRUE(parse_data_file(nouns, "data.noun", 'n', dictionary.synsets));
  EXPECT_TRUE(parse_index_file(index, "index.noun", 'n', dictionary.index));
  return module_statements(dictionary);
}

}  // namespace tolvaran::wordnet
