/*
 * Supplies the bounds, field options and searchers that the range tests share; open_with_columns()
 * builds an ordinary kit index and swaps its column data before opening it.
 */
#include "tests/engine/query/range_query/range_fixture.h"

#include <gtest/gtest.h>

#include "tests/engine/query/query_fixture.h"
#include "tools/engine_kit/storage/index_file_kit.h"

namespace orvalin::testing {

Bound<Term> open_end() { return {BoundKind::Unbounded, make_text_term(0, "")}; }

std::vector<DocId> walk(Scorer& scorer) {
  std::vector<DocId> docs;
  for (DocId doc = scorer.doc(); doc != TERMINATED; doc = scorer.advance()) docs.push_back(doc);
  return docs;
}

TextOptions fast_text() {
  TextOptions options;
  options.fast.value = FastFieldIsEnabled{true};
  return options;
}

TextOptions indexed_raw_text() {
  TextOptions options;
  options.indexing = TextFieldIndexing{RecordOption::Basic, false, TokenizerName("raw")};
  return options;
}

NumericOptions fast_number() {
  NumericOptions options;
  options.fast = true;
  return options;
}

EngineResult<Searcher> open_with_columns(const kit::IndexInput& input, std::vector<kit::ColumnInput> columns) {
  kit::IndexFiles files = build_kit_files(input);
  for (kit::IndexFile& file : files.files) {
    if (!file.name.ends_with(".fast")) continue;
    kit::ColumnarFileInput columnar;
    columnar.columns = columns;
    // The row count comes from the first segment for every .fast file, so the input needs at least
    // one segment, or at() throws, and further segments should have as many docs.
    columnar.num_rows = static_cast<std::uint32_t>(input.segments.at(0).documents.size());
    auto written = kit::write_columnar_file(columnar);
    EXPECT_TRUE(written.has_value()) << written.error();
    // Assigning the bytes drops the old footer with the old contents, so a new one is added here.
    if (written) file.bytes = kit::with_footer(written->bytes);
  }
  return open_searcher_from_files(files);
}

}  // namespace orvalin::testing
