/*
 * Holds the table that pairs each target's name with its entry function, and the check that turns
 * a broken reader promise into an abort, so that fuzzing and replay both stop on it as on a crash.
 */
#include "tests/fuzz/fuzz_targets.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace tolvaran::fuzz {

void fuzz_expect(bool holds, std::string_view what) {
  if (holds) return;
  // A string_view need not end in a null, so its length goes along as the precision.
  std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::span<const FuzzTarget> fuzz_targets() {
  // Static, because the returned span points into it. The size must match the rows: a larger one
  // would add entries with a null function.
  static constexpr std::array<FuzzTarget, 17> kTargets = {{
      {"module_file", fuzz_module_file},
      {"search_index", fuzz_search_index},
      {"footer", fuzz_footer},
      {"composite_file", fuzz_composite_file},
      {"meta_json", fuzz_meta_json},
      {"schema", fuzz_schema},
      {"fst", fuzz_fst},
      {"term_info_store", fuzz_term_info_store},
      {"sstable", fuzz_sstable},
      {"postings", fuzz_postings},
      {"columns", fuzz_columns},
      {"doc_store", fuzz_doc_store},
      {"config_md", fuzz_config_md},
      {"http_request", fuzz_http_request},
      {"chat_body", fuzz_chat_body},
      {"update_manifest", fuzz_update_manifest},
      {"module_catalogue", fuzz_module_catalogue},
  }};
  return kTargets;
}

}  // namespace tolvaran::fuzz
