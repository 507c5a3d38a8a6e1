#pragma once
// Opening the search index of every loaded module into one SearchIndexSet.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "base/error.h"
#include "base/platform/mapped_file.h"
#include "src/search/search_index_set.h"

namespace tolvaran {

// One loaded module: its file path and, when the module reader has mapped it, that mapping,
// which the embedded index is then read from (so facts and index come from one file).
struct ModuleIndexSource {
  std::filesystem::path path;
  std::shared_ptr<const MappedFile> mapping;  // null: the file is mapped here
};

// Receives the line that names a module whose index does not open (the module stays loaded
// and is found by name); by default it goes to standard error. The opened set keeps it for the
// line of an index that later fails a search.
using SearchOpenReport = SearchReport;
void report_search_open_to_standard_error(std::string_view line);

inline constexpr std::string_view kNoUsableSearchIndex = "no loaded module has a usable search index";

// Opens each module's index (the one inside the file, else the "<stem>.index" folder beside
// it), in order. A module whose index is missing is passed over; one whose index is damaged or
// does not open is reported in one line and passed over. Fails with kNoUsableSearchIndex when
// no index opened. Three or more indexes get a pool of min(8, indexes, processors) threads.
Result<std::unique_ptr<SearchIndexSet>> open_search_indexes(std::span<const ModuleIndexSource> modules,
                                                            const SearchOpenReport& report =
                                                                report_search_open_to_standard_error);

// The pool's thread count for `indexes` opened indexes on `processors` logical processors (0
// when the system reports none); 0 means no pool.
std::size_t search_pool_size(std::size_t indexes, std::size_t processors);

}  // namespace tolvaran
