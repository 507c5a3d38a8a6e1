#pragma once
// Turning the WordNet records into a module description: one entity per synset, named after
// its first word when that word names it (a word names its most used sense, sense_uses.h), else
// with a qualifier, never the synset's offset; the synset's words and the irregular forms as
// surfaces; one fact per pointer with a plain English statement (articles as noun_articles.h
// says), unless the statement would repeat one side in the other (tautology.h);
// the gloss as the definition summary of the entity and of each other word that names it; one
// source row, the WordNet database, for every fact.
#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"
#include "tools/qem_writer/module_description.h"
#include "tools/wordnet/article_rules.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

struct ModuleOptions {
  std::uint64_t build_time = 0;  // Unix seconds
  std::string built_at;          // ISO 8601, for the metadata
  // The article rules in order; a table with one left out shows what that rule decides.
  std::span<const ArticleRule> article_rules = wordnet::article_rules();
};

// Entity names follow the synsets' order: description.entities[i] names dictionary.synsets[i]. A
// pointer to a synset that the files do not hold is an error naming the pointer's line.
Result<writer::ModuleDescription> make_module_description(const Dictionary& dictionary, const ModuleOptions& options);

}  // namespace tolvaran::wordnet
