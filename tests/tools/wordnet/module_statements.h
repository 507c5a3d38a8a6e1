#pragma once
// The statements of the module that the wordnet tool makes of a dictionary, in module order.
#include <string>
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

}  // namespace tolvaran::wordnet
