// A module image's embedded search index, opened as the program opens the indexes of its
// modules, then searched and its statement terms walked.
#include <string>
#include <vector>

#include "src/search/open_search_indexes.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/scratch_file.h"

namespace tolvaran::fuzz {

void fuzz_search_index(std::span<const std::uint8_t> data) {
  const ModuleIndexSource source{scratch_module_file(data), nullptr};
  const auto set = open_search_indexes(std::span(&source, 1), [](std::string_view) {});
  if (!set) return;
  SearchRequest request;
  request.entries.push_back({{{"ginger", "gingers"}, {"nausea"}}, 1.0f, true, 1});
  request.entries.push_back({{{"tea"}}, 0.5f, false, 2});
  request.relation_text = "treats";
  request.relation_names = {"TREATS_CONDITION"};
  request.limit = 20;
  for (const ModuleSearchIndex& index : (*set)->indexes()) {
    (void)index.backend->search(request, index.name);
    std::size_t terms = 0;
    index.backend->scan_statement_terms("", "\xff", 500, [&](std::string_view, std::uint64_t) { ++terms; });
    fuzz_expect(terms <= 500 * 64, "a statement term walk passes its limit");
  }
}

}  // namespace tolvaran::fuzz
