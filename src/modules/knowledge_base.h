#pragma once
// The live module set: opened modules in path order (one per slug), their display names, the
// relation-word map and, once attached, the modules' search indexes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes/keyed_hash.h"
#include "base/error.h"
#include "src/modules/module_file.h"
#include "src/search/search_index_set.h"

namespace tolvaran {

struct KnowledgeBase {
  static constexpr std::uint64_t kMaxRelationWords = 8;

  std::vector<ModuleHandle> modules;
  std::vector<std::string> display_names;
  std::unique_ptr<SearchIndexSet> search_indexes;
  KeyedTextMap<std::string> relation_words;  // normalised relation phrase -> relation name
  KeyedTextMap<std::uint64_t> index_positions;  // search index name -> module position
  std::uint64_t max_relation_words = 1;

  // The module at `position` of the set, or null when there is none (out of range or unopened).
  const ModuleFile* module_at(std::uint64_t position) const {
    return position < modules.size() ? modules[position].get() : nullptr;
  }
};

// Receives the "skipped: ..." lines that loading reports; by default they go to standard error,
// through the process's console writer when one lives (a question may report a damaged block).
using LoadReport = std::function<void(std::string_view line)>;
void report_to_standard_error(std::string_view line);

// Loads every usable .qem file of `folder` that is not in `skip`. With `tolerate_missing`, a
// folder that cannot be listed, holds no module file, or whose files all fail to open gives an
// empty knowledge base instead of an error.
Result<KnowledgeBase> load_modules(const std::filesystem::path& folder, bool tolerate_missing,
                                   const std::vector<std::filesystem::path>& skip, const ModuleKey& key,
                                   const LoadReport& report = report_to_standard_error);

// The next entry name (from `position` on) whose extension is exactly "qem" and whose path is
// not in the skip list; advances `position` past it.
std::optional<std::filesystem::path> filter_module_entries(const std::filesystem::path& folder,
                                                           const std::vector<std::string>& names, std::size_t& position,
                                                           const std::vector<std::filesystem::path>& skip);

// Moves the index set into the knowledge base and maps each index name to the first module
// whose file stem equals it.
KnowledgeBase attach_search_indexes(KnowledgeBase base, std::unique_ptr<SearchIndexSet> indexes);

// Opens the search index of every module of the base, each read from the module's own mapping
// (see open_search_indexes; a module whose index is damaged or does not open is reported on
// standard error and passed over).
Result<std::unique_ptr<SearchIndexSet>> open_module_search_indexes(const KnowledgeBase& base);

// Adds a relation phrase to the relation-word map (see load_modules).
void index_relation_surfaces(std::uint64_t& max_relation_words, KeyedTextMap<std::string>& relation_words,
                             std::string_view phrase, std::string_view relation_name);

}  // namespace tolvaran
