#include "tests/engine/query/query_fixture.h"

#include <gtest/gtest.h>

#include "engine/index/index_reader.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::testing {

kit::IndexFiles build_kit_files(const kit::IndexInput& input) {
  auto files = kit::build_index_files(input);
  EXPECT_TRUE(files.has_value()) << files.error();
  return files ? std::move(*files) : kit::IndexFiles{};
}

EngineResult<Searcher> open_searcher_from_files(const kit::IndexFiles& files) {
  kit::RamDirectory ram;
  const auto written = kit::write_index_files(ram, files);
  if (!written) return std::unexpected(EngineError(InternalError{written.error()}));
  auto index = open_index(ram.box_clone());
  if (!index) return std::unexpected(std::move(index.error()));
  auto reader = open_index_reader(*index);
  if (!reader) return std::unexpected(std::move(reader.error()));
  return reader->searcher();
}

EngineResult<Searcher> open_kit_searcher(const kit::IndexInput& input) {
  return open_searcher_from_files(build_kit_files(input));
}

ListScorer ListScorer::of_docs(const std::vector<DocId>& docs, Score score) {
  std::vector<std::pair<DocId, Score>> pairs;
  for (DocId doc : docs) pairs.emplace_back(doc, score);
  return ListScorer(std::move(pairs));
}

}  // namespace orvalin::testing
