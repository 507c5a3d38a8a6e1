/*
 * Turns in-memory index descriptions into open searchers and supplies the data and small helpers
 * that the query tests share. An input passes through the kit's builder into a set of files, which
 * are written to a RAM directory and opened as index, reader and searcher in turn. Tests that need
 * damaged data step in between building and opening. Opening reports errors through its result,
 * while the building and compiling helpers record a test failure and return an empty value. The
 * remaining helpers fill a schema and documents with predictable term counts, or collect scores
 * for comparison.
 */
#include "tests/engine/query/query_fixture.h"

#include <gtest/gtest.h>

#include "engine/index/index_reader.h"
#include "engine/query/term_query.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::testing {

kit::IndexFiles build_kit_files(const kit::IndexInput& input) {
  auto files = kit::build_index_files(input);
  EXPECT_TRUE(files.has_value()) << files.error();
  // EXPECT does not stop the test, so a failed build still has to return something: an empty set
  // of files.
  return files ? std::move(*files) : kit::IndexFiles{};
}

EngineResult<Searcher> open_searcher_from_files(const kit::IndexFiles& files) {
  kit::RamDirectory ram;
  const auto written = kit::write_index_files(ram, files);
  // The kit reports write errors in its own type, so they are wrapped to fit the engine's result.
  if (!written) return std::unexpected(EngineError(InternalError{written.error()}));
  // `ram` ends with this function while the searcher lives on, so the index is given its own
  // handle to the directory.
  auto index = open_index(ram.box_clone());
  if (!index) return std::unexpected(std::move(index.error()));
  auto reader = open_index_reader(*index);
  if (!reader) return std::unexpected(std::move(reader.error()));
  return reader->searcher();
}

EngineResult<Searcher> open_kit_searcher(const kit::IndexInput& input) {
  return open_searcher_from_files(build_kit_files(input));
}

kit::IndexFiles with_claimed_max_doc(kit::IndexFiles files, std::uint32_t real, std::uint32_t claimed) {
  // The metadata must be the first file of the set. It is edited as text, so the key has to be
  // spelled and spaced as the kit writes it, and the first match is the first segment's.
  std::string meta(files.files[0].bytes.begin(), files.files[0].bytes.end());
  const std::string from = "\"max_doc\": " + std::to_string(real);
  const auto at = meta.find(from);
  EXPECT_NE(at, std::string::npos) << meta;
  if (at != std::string::npos) meta.replace(at, from.size(), "\"max_doc\": " + std::to_string(claimed));
  // The bytes are assigned afresh because the number of digits may change, for instance from 100
  // to 7.
  files.files[0].bytes.assign(meta.begin(), meta.end());
  return files;
}

kit::IndexInput one_text_field_input(const std::string& name, Field& field, RecordOption option, bool norms) {
  SchemaBuilder builder;
  TextOptions text;
  text.indexing = TextFieldIndexing{option, norms, TokenizerName("default")};
  // The field id is handed to the caller here, before build() closes the schema, because documents
  // are added by that id.
  field = *build_schema(builder, FieldEntry{name, FieldType::str(text)});
  kit::IndexInput input;
  input.schema = builder.build();
  return input;
}

namespace {

SchemaHandle make_schema(Fields& fields) {
  SchemaBuilder builder;
  // An empty option leaves the field in the schema without any indexing, as `note` needs.
  auto text = [](std::optional<TextFieldIndexing> indexing) {
    TextOptions options;
    options.indexing = std::move(indexing);
    return FieldType::str(options);
  };
  fields.body = *build_schema(builder, {"body", text(TextFieldIndexing{RecordOption::WithFreqs, true, {}})});
  fields.basic = *build_schema(builder, {"basic", text(TextFieldIndexing{RecordOption::Basic, true, {}})});
  fields.plain = *build_schema(builder, {"plain", text(TextFieldIndexing{RecordOption::WithFreqs, false, {}})});
  fields.note = *build_schema(builder, {"note", text(std::nullopt)});
  fields.spoken =
      *build_schema(builder, {"spoken", text(TextFieldIndexing{RecordOption::WithFreqsAndPositions, true, {}})});
  return builder.build();
}

}  // namespace

kit::IndexInput spread_input(Fields& fields, std::uint32_t count) {
  kit::IndexInput input;
  input.schema = make_schema(fields);
  kit::SegmentInput segment;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string text = "every";
    // Doc 8 has 8 % 5 + 1 = 4 times "red" and 8 % 7 = 1 filler, six words with "every". Doc 9 is a
    // multiple of 3 and gets no "red". The periods 3, 5 and 7 share no factor, so frequency and
    // length vary independently of each other.
    if (i % 3 != 0) {
      for (std::uint32_t r = 0; r <= i % 5; ++r) text += " red";
    }
    for (std::uint32_t f = 0; f < i % 7; ++f) text += " filler";
    // The same text goes into four fields, so differences between their results come from the
    // indexing options alone. `note` is left without a value.
    segment.documents.push_back(
        kit::Document().add_text(fields.body, text).add_text(fields.basic, text).add_text(fields.plain, text).add_text(
            fields.spoken, text));
  }
  input.segments = {segment};
  return input;
}

QueryBox SpreadSearcherTest::red() const {
  return std::make_unique<TermQuery>(make_text_term(fields_.body, "red"), RecordOption::WithFreqs);
}

std::map<DocId, Score> scores_of(const Weight& weight, const SegmentReader& reader) {
  std::map<DocId, Score> scores;
  // Keyed by doc, so the order of the callbacks is lost and a doc reported twice would keep its
  // last score.
  const auto done = weight.for_each(reader, [&](DocId doc, Score score) { scores[doc] = score; });
  EXPECT_TRUE(done.has_value()) << done.error().message();
  return scores;
}

WeightBox compile(const Query& query, const Searcher& searcher, bool scoring) {
  auto weight = query.weight(scoring ? ScoringContext::enabled(searcher)
                                     : ScoringContext::disabled(searcher.schema(), searcher));
  EXPECT_TRUE(weight.has_value()) << weight.error().message();
  // After an error the test carries on with null, so a caller has to check before it uses the
  // weight.
  return weight ? std::move(*weight) : nullptr;
}

ListScorer ListScorer::of_docs(const std::vector<DocId>& docs, Score score) {
  std::vector<std::pair<DocId, Score>> pairs;
  for (DocId doc : docs) pairs.emplace_back(doc, score);
  return ListScorer(std::move(pairs));
}

}  // namespace orvalin::testing
