// Indexes written by the index kit from documents, read back through the index reader.
#include <gtest/gtest.h>

#include "engine/index/index_reader.h"
#include "engine/storage/mmap_directory.h"
#include "engine/termdict/fst_lookup.h"
#include "tests/support/temp_folder.h"
#include "tools/engine_kit/index/index_kit.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin {
namespace {

// The schema builder hands out these field numbers; sample_input fills them in and expect_sample
// uses them to ask the reader for the same fields.
struct Fields {
  Field text;
  Field count;
};

// Two segments with 3 + 1 documents, of which one is deleted. `fields` is an output, so this call
// has to run before anything reads it.
kit::IndexInput sample_input(Fields& fields) {
  SchemaBuilder builder;
  TextOptions text;
  text.indexing = TextFieldIndexing{RecordOption::WithFreqsAndPositions, true, TokenizerName("default")};
  fields.text = *build_schema(builder, FieldEntry{"text", FieldType::str(text)});
  NumericOptions numeric;
  numeric.indexed = true;
  numeric.fast = true;
  fields.count = *build_schema(builder, FieldEntry{"count", FieldType::u64(numeric)});

  kit::IndexInput input;
  input.schema = builder.build();
  kit::SegmentInput first;
  first.documents.push_back(kit::Document().add_text(fields.text, "the red fox").add_u64(fields.count, 3));
  first.documents.push_back(kit::Document().add_text(fields.text, "a red red hen").add_u64(fields.count, 4));
  first.documents.push_back(kit::Document().add_text(fields.text, "gone").add_u64(fields.count, 5));
  // Deletion only marks the doc: "gone" and the value 5 still count in the term dictionaries,
  // norms and token totals checked below.
  first.deleted_docs = {2};
  first.delete_opstamp = 17;
  kit::SegmentInput second;
  second.documents.push_back(kit::Document().add_text(fields.text, "Red sky").add_u64(fields.count, 6));
  input.segments = {first, second};
  return input;
}

// Looks the term up in the field's FST, whose output is the ordinal that get_term_info takes. A
// failed lookup and an absent term both give 0, so a 0 alone does not tell them apart.
std::uint32_t doc_freq(const InvertedIndexReader& reader, std::string_view term) {
  const auto lookup = lookup_fst_key(reader.terms().fst(),
                                     tolvaran::Bytes(reinterpret_cast<const std::uint8_t*>(term.data()), term.size()));
  if (!lookup || !lookup->found) return 0;
  return get_term_info(reader.terms(), lookup->output)->doc_freq;
}

// A failed ASSERT leaves only this helper, so both tests call it as their last step.
void expect_sample(const IndexReader& reader, const Fields& fields) {
  const Searcher searcher = reader.searcher();
  ASSERT_EQ(searcher.segment_readers().size(), 2u);
  // Alive docs: 2 of 3 in the first segment plus 1 in the second; total_num_docs keeps the deleted
  // one and gives 4.
  EXPECT_EQ(searcher.num_docs(), 3u);
  EXPECT_EQ(searcher.total_num_docs(), 4u);

  const SegmentReader& first = searcher.segment_reader(0);
  EXPECT_EQ(first.delete_opstamp(), 17u);
  EXPECT_TRUE(first.is_alive(1));
  EXPECT_FALSE(first.is_alive(2));
  EXPECT_EQ(first.fieldnorm_data(fields.text)->len(), 3u);
  EXPECT_EQ(first.fast_fields().columnar->num_rows(), 3u);

  const auto text = first.inverted_index(fields.text);
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_EQ((*text)->record_option(), RecordOption::WithFreqsAndPositions);
  // 3 tokens from "the red fox", 4 from "a red red hen" and 1 from the deleted "gone".
  EXPECT_EQ((*text)->total_num_tokens(), 8u);
  // Docs are counted, not occurrences: "red" stands three times in two docs.
  EXPECT_EQ(doc_freq(**text, "red"), 2u);
  EXPECT_EQ(doc_freq(**text, "blue"), 0u);
  const auto count = first.inverted_index(fields.count);
  ASSERT_TRUE(count.has_value()) << count.error().message();
  EXPECT_EQ((*count)->record_option(), RecordOption::Basic);
  EXPECT_EQ((*count)->terms().num_terms(), 3u);

  const auto second_text = searcher.segment_reader(1).inverted_index(fields.text);
  ASSERT_TRUE(second_text.has_value());
  // "Red sky" matches "red" because the default tokenizer lowercases.
  EXPECT_EQ(doc_freq(**second_text, "red"), 1u);
  EXPECT_FALSE(searcher.segment_reader(1).alive_bitset().has_value());
}

TEST(KitIndex, ReadsBackFromAnInMemoryDirectory) {
  Fields fields{};
  const auto files = kit::build_index_files(sample_input(fields));
  ASSERT_TRUE(files.has_value()) << files.error();
  kit::RamDirectory ram;
  ASSERT_TRUE(kit::write_index_files(ram, *files).has_value());
  const auto index = open_index(ram.box_clone());
  ASSERT_TRUE(index.has_value()) << index.error().message();
  const auto reader = open_index_reader(*index);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  expect_sample(*reader, fields);
}

class KitIndexOnDisk : public tolvaran::testing::TempFolderTest {};

TEST_F(KitIndexOnDisk, ReadsBackFromAMappedFolder) {
  Fields fields{};
  ASSERT_TRUE(kit::write_index_folder(folder_, sample_input(fields)).has_value());
  auto directory = open_mmap_directory(folder_);
  ASSERT_TRUE(directory.has_value());
  // The directory is moved into the heap object that open_index takes, which is why it is not
  // const like the other results.
  const auto index = open_index(std::make_unique<MmapDirectory>(std::move(*directory)));
  ASSERT_TRUE(index.has_value()) << index.error().message();
  const auto reader = open_index_reader(*index);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  expect_sample(*reader, fields);
}

}  // namespace
}  // namespace orvalin
