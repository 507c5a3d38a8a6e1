#pragma once
// The benchmark corpus: the glosses of Debian's WordNet database, one document per synset, the
// noun, verb, adjective and adverb files in that order; document ids count from 1 in that order.
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolvaran::bench {

// glosses[i] is the text of document i + 1: what follows the synset's "|", trimmed.
Result<std::vector<std::string>> load_glosses(const std::filesystem::path& wordnet_folder);

}  // namespace tolvaran::bench
