#pragma once
// Names told as a statement about their noun: "my nose is blocked" names a blocked nose, "my
// haemoglobin is low" low haemoglobin, where a remedy module holds that name.
#include <string>
#include <vector>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The tokens with each noun, its copula and the word after it ("nose is blocked") read as the
// name that word and the noun make ("blocked nose"), where a remedy module speaks of a thing by
// that name. Other tokens stay as written.
std::vector<std::string> read_predicate_names(const KnowledgeBase& base, std::vector<std::string> tokens);

}  // namespace tolvaran
