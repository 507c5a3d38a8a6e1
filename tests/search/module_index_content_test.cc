// What the module writer puts into a module's search index, read through QemDirectory over the
// module reader's mapping and the engine's own readers.
#include <gtest/gtest.h>

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/reader/columnar_reader.h"
#include "engine/columnar/reader/list_columns.h"
#include "engine/storage/managed_directory.h"
#include "src/modules/module_file.h"
#include "src/search/embedded_index.h"
#include "tests/engine/index_kit/index_kit_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/engine_kit/index/module_index_schema.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {
namespace {

using namespace orvalin::kit;
using orvalin::kit::testing::open_body;
using orvalin::kit::testing::open_composite;
using orvalin::kit::testing::open_field;
using orvalin::kit::testing::read_postings;
using Docs = std::vector<std::uint32_t>;

// The doc ids of a term, or nothing when the field lacks it.
std::optional<Docs> docs_of(const std::optional<orvalin::kit::testing::FieldIndex>& field, orvalin::RecordOption record,
                            std::string_view term) {
  // A missing field and a missing term both give nullopt, which differs from any expected list, so
  // a comparison with Docs fails instead of reading an empty optional.
  if (!field) return std::nullopt;
  auto postings = read_postings(*field, record, term);
  if (!postings) return std::nullopt;
  Docs docs;
  for (const auto& posting : *postings) docs.push_back(posting.doc);
  return docs;
}

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ModuleIndexContent : public TempFolderTest {};

// Fact ids of small_module(): 0 curcumin (no relation), 1 ginger TREATS nausea, 2 ginger TREATS
// inflammation, 3 turmeric CONTAINS curcumin, 4 turmeric TREATS inflammation.
TEST_F(ModuleIndexContent, OneDocumentPerFactInFactIdOrder) {
  // The module goes the whole way round: built in memory, written to disk, then opened again
  // through the module reader, so the index is read from the bytes of a real file.
  writer::ModuleDescription description = small_module();
  description.index_facts = true;
  auto built = writer::build_module(description);
  ASSERT_TRUE(built.has_value()) << built.error().message;
  auto module = open_module(write("tiny.qem", built->image), default_module_key());
  ASSERT_TRUE(module.has_value()) << module.error().message;
  auto table = find_embedded_index((*module)->mapping->bytes());
  // The second test runs only when the first holds, since asking an error result for its value is
  // not allowed. The table is moved into the directory below and must not be used after that.
  ASSERT_TRUE(table.has_value() && table->has_value());
  auto directory = QemDirectory::make((*module)->path, (*module)->mapping, std::move(**table));
  ASSERT_TRUE(directory.has_value());
  // meta.json through the managed directory, as opening an index reads it; the segment files
  // straight from the module's directory (the helpers check and strip each footer themselves).
  auto managed = orvalin::open_managed_directory(directory->box_clone());
  ASSERT_TRUE(managed.has_value());

  // Declared before meta, so it is destroyed after it.
  auto inventory = orvalin::SegmentMetaInventory::create();
  auto meta = orvalin::read_index_meta(*managed, *inventory);
  ASSERT_TRUE(meta.has_value()) << meta.error().message();
  const auto schema = module_index_schema();
  // The count is asserted first because the loop asks both schemas for fields 0 to 6 by number.
  // Comparing entry by entry also fixes the field order, on which the numbered field constants
  // used below depend.
  ASSERT_EQ(meta->schema->num_fields(), 7u);
  for (orvalin::Field field = 0; field < 7; ++field) {
    EXPECT_EQ(meta->schema->get_field_entry(field), schema->get_field_entry(field));
  }
  // Document ids are counted within a segment, so a single segment of five documents is what lets
  // the checks below treat a document id as a fact id.
  ASSERT_EQ(meta->segments.size(), 1u);
  const orvalin::SegmentMeta& segment = meta->segments[0];
  EXPECT_EQ(segment.max_doc(), 5u);

  const auto terms = open_composite(*directory, segment, orvalin::SegmentFileKind::Terms);
  const auto postings = open_composite(*directory, segment, orvalin::SegmentFileKind::Postings);
  // Holds terms and postings by reference, and both stay in scope for all the lookups below.
  const auto field = [&](orvalin::Field number) { return open_field(terms, postings, number); };
  using orvalin::RecordOption;
  // The statement field is searched by the words of the sentence, not by the relation: "eases"
  // finds facts 1 and 4, while the relation TREATS further down also finds fact 2.
  EXPECT_EQ(docs_of(field(kModuleStatementField), RecordOption::WithFreqs, "eases"), (Docs{1, 4}));
  EXPECT_EQ(docs_of(field(kModuleStatementField), RecordOption::WithFreqs, "curcumin"), (Docs{0, 3}));
  EXPECT_EQ(docs_of(field(kModuleSubjectField), RecordOption::Basic, "ginger"), (Docs{1, 2}));
  EXPECT_EQ(docs_of(field(kModuleObjectField), RecordOption::Basic, "inflammation"), (Docs{2, 4}));
  // Fact 0 is about curcumin too and appears under that word in the statement field, but it has no
  // relation and so no object. Only fact 3 may be listed here.
  EXPECT_EQ(docs_of(field(kModuleObjectField), RecordOption::Basic, "curcumin"), (Docs{3}));
  // Relation names are looked up in capitals, exactly as stored. The two lists together leave out
  // fact 0, which has no relation.
  EXPECT_EQ(docs_of(field(kModuleRelationField), RecordOption::Basic, "TREATS"), (Docs{1, 2, 4}));
  EXPECT_EQ(docs_of(field(kModuleRelationField), RecordOption::Basic, "CONTAINS"), (Docs{3}));
  // The kind term is shared by all five documents, including the one without a relation.
  EXPECT_EQ(docs_of(field(kModuleKindField), RecordOption::Basic, "fact"), (Docs{0, 1, 2, 3, 4}));
  EXPECT_EQ(docs_of(field(kModuleTopicField), RecordOption::Basic, "turmeric"), (Docs{3, 4}));

  // The stored fact ids are read from the fast fields, apart from the term lists checked above.
  // They are what leads from a search hit back to its fact.
  auto fast = orvalin::open_columnar_reader(open_body(*directory, segment, orvalin::SegmentFileKind::FastFields),
                                            meta->schema);
  ASSERT_TRUE(fast.has_value());
  auto columns = orvalin::list_columns(*fast->columnar, "fact_id");
  // Exactly one column may carry this name; the size is tested before element 0 is used.
  ASSERT_TRUE(columns.has_value() && columns->size() == 1u);
  auto column_bytes = (*columns)[0].file_slice.read_bytes();
  ASSERT_TRUE(column_bytes.has_value());
  auto fact_ids = orvalin::open_u64_column(*column_bytes, (*columns)[0].format_version);
  ASSERT_TRUE(fact_ids.has_value());
  for (std::uint32_t doc = 0; doc < 5; ++doc) {
    // A document's values occupy a range of rows, so the row has to be looked up before the value.
    // A range of length 1 shows that each document has exactly one fact id, neither missing nor
    // repeated.
    const auto rows = fact_ids->index.value_row_range_of_doc(doc);
    ASSERT_EQ(rows.end - rows.start, 1u);
    // The id equals the document number, which is the order the test's name promises: document 3
    // holds fact 3.
    EXPECT_EQ(fact_ids->values->get_val(rows.start), doc);
  }
}

}  // namespace
}  // namespace tolvaran::testing
