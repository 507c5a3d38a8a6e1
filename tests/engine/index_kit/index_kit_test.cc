// Whole indexes written by the kit, read back through the engine's readers.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/reader/columnar_reader.h"
#include "engine/columnar/reader/list_columns.h"
#include "engine/schema/term.h"
#include "engine/storage/mmap_directory.h"
#include "engine/store/doc_store_reader.h"
#include "tests/engine/index_kit/index_kit_test_support.h"
#include "tests/support/temp_folder.h"
#include "tools/engine_kit/index/fieldnorm_code.h"
#include "tools/engine_kit/index/module_index_schema.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::kit::testing {
namespace {

// These numbers have to match the order of the add_field calls in module_like_schema; a field
// moved there without a change here would make documents fill the wrong field.
constexpr Field kStatement = 0;
constexpr Field kSubject = 1;
constexpr Field kRelation = 2;
constexpr Field kFactId = 3;
constexpr Field kNote = 4;

// Only the indexing options are set. Stored and fast keep their defaults, which the schema below
// relies on for fields that must stay out of the doc store.
TextOptions text_field(RecordOption record, bool fieldnorms, const char* tokenizer) {
  TextOptions options;
  options.indexing = TextFieldIndexing{record, fieldnorms, TokenizerName(tokenizer)};
  return options;
}

// Each field takes another route through the files: "statement" has frequencies and norms,
// "subject" norms only, "relation" neither, "fact_id" is a fast column only and "note" is stored
// only. EXPECT is used since ASSERT needs a function that returns void.
SchemaHandle module_like_schema() {
  SchemaBuilder builder;
  NumericOptions fast;
  fast.fast = true;
  TextOptions stored;
  stored.stored = true;
  EXPECT_TRUE(builder.add_field({"statement", FieldType::str(text_field(RecordOption::WithFreqs, true, "default"))}));
  EXPECT_TRUE(builder.add_field({"subject", FieldType::str(text_field(RecordOption::Basic, true, "qea_entity"))}));
  EXPECT_TRUE(builder.add_field({"relation", FieldType::str(text_field(RecordOption::Basic, false, "raw"))}));
  EXPECT_TRUE(builder.add_field({"fact_id", FieldType::u64(fast)}));
  EXPECT_TRUE(builder.add_field({"note", FieldType::str(stored)}));
  return builder.build();
}

// Three documents in the first segment and one in the second. No segment ids, deletions or payload
// are given; tests that need those change the returned input.
IndexInput module_like_input() {
  IndexInput input;
  input.schema = module_like_schema();
  input.opstamp = 7;
  SegmentInput first;
  // Six tokens, with "the" twice after lowercasing.
  first.documents.push_back(Document()
                                .add_text(kStatement, "The cat sat on the mat")
                                .add_text(kSubject, "Cat")
                                .add_text(kRelation, "is a")
                                .add_u64(kFactId, 10)
                                .add_text(kNote, "kept"));
  // Five statement tokens, with "dog" twice. The subject has a capital outside ASCII, which checks
  // that lowercasing covers it: U+00DC becomes U+00FC.
  first.documents.push_back(Document()
                                .add_text(kStatement, "A dog; the DOG barks")
                                .add_text(kSubject, "Dog \xC3\x9Cn\xC3\xAF")  // "Dog Ünï"
                                .add_text(kRelation, "is a")
                                .add_u64(kFactId, 11));
  // No statement and no subject, so this doc's norms for both must be 0.
  first.documents.push_back(Document().add_text(kRelation, "has part").add_u64(kFactId, 12));
  SegmentInput second;
  second.documents.push_back(Document().add_text(kStatement, "cat cat cat").add_u64(kFactId, 20));
  input.segments = {std::move(first), std::move(second)};
  return input;
}

using Postings = std::vector<ReadPosting>;

// Everything the module-like index holds, read through `directory`.
void expect_module_like_index(const Directory& directory) {
  auto inventory = SegmentMetaInventory::create();
  auto meta = read_index_meta(directory, *inventory);
  ASSERT_TRUE(meta.has_value()) << meta.error().message();
  // Segments 0 and 1 are indexed below, so a wrong count has to stop the checks here.
  ASSERT_EQ(meta->segments.size(), 2u);
  EXPECT_EQ(meta->segments[0].max_doc(), 3u);
  EXPECT_EQ(meta->segments[1].max_doc(), 1u);
  EXPECT_FALSE(meta->segments[0].deletes());
  EXPECT_EQ(meta->opstamp, 7u);
  // The input names no compressor, so this is what the kit picks; the raw byte search in the store
  // further down depends on it.
  EXPECT_EQ(meta->index_settings.docstore_compression, DocStoreCompressor::Uncompressed);
  const auto expected_schema = module_like_schema();
  ASSERT_EQ(meta->schema->num_fields(), expected_schema->num_fields());
  // Entries are compared by number, so a changed order of fields fails as well as a changed
  // option.
  for (Field field = 0; field < expected_schema->num_fields(); ++field) {
    EXPECT_EQ(meta->schema->get_field_entry(field), expected_schema->get_field_entry(field));
  }

  const SegmentMeta& segment = meta->segments[0];
  // A field's dictionary and its postings sit in separate composite files under the same field
  // number; open_field joins the two.
  const CompositeFile terms = open_composite(directory, segment, SegmentFileKind::Terms);
  const CompositeFile postings = open_composite(directory, segment, SegmentFileKind::Postings);

  auto statement = open_field(terms, postings, kStatement);
  ASSERT_TRUE(statement);
  // 6 tokens from doc 0, 5 from doc 1 and none from doc 2.
  EXPECT_EQ(statement->total_tokens, 11u);
  EXPECT_EQ(statement->dictionary.num_terms(), 8u);  // the cat sat on mat a dog barks
  // Each posting is a doc id with its term frequency: "The" and "the" make 2 in doc 0.
  EXPECT_EQ(read_postings(*statement, RecordOption::WithFreqs, "the"), (Postings{{0, 2}, {1, 1}}));
  EXPECT_EQ(read_postings(*statement, RecordOption::WithFreqs, "dog"), (Postings{{1, 2}}));
  EXPECT_EQ(read_postings(*statement, RecordOption::WithFreqs, "barks"), (Postings{{1, 1}}));
  // Lookups take the term as it is, without analysis, and the dictionary holds only lowercased
  // tokens.
  EXPECT_EQ(read_postings(*statement, RecordOption::WithFreqs, "The"), std::nullopt);

  auto subject = open_field(terms, postings, kSubject);
  ASSERT_TRUE(subject);
  EXPECT_EQ(subject->total_tokens, 3u);
  // This field records no frequencies, and its postings are expected to read as 1.
  EXPECT_EQ(read_postings(*subject, RecordOption::Basic, "cat"), (Postings{{0, 1}}));
  EXPECT_EQ(read_postings(*subject, RecordOption::Basic, "\xC3\xBCn\xC3\xAF"), (Postings{{1, 1}}));  // "ünï"

  auto relation = open_field(terms, postings, kRelation);
  ASSERT_TRUE(relation);
  // The raw tokenizer keeps the text as one term, space included, so two docs share "is a".
  EXPECT_EQ(read_postings(*relation, RecordOption::Basic, "is a"), (Postings{{0, 1}, {1, 1}}));
  EXPECT_EQ(read_postings(*relation, RecordOption::Basic, "has part"), (Postings{{2, 1}}));

  // Not indexed: no part in any inverted-index file.
  EXPECT_FALSE(terms.open_composite_field(kNote));
  EXPECT_FALSE(postings.open_composite_field(kFactId));

  const CompositeFile positions = open_composite(directory, segment, SegmentFileKind::Positions);
  // None of these fields records positions, yet each has a part in the positions file. The part
  // must exist even though it is empty.
  for (const Field field : {kStatement, kSubject, kRelation}) {
    auto part = positions.open_composite_field(field);
    ASSERT_TRUE(part) << field;
    EXPECT_EQ(part->len(), 0u);
  }

  const CompositeFile norms = open_composite(directory, segment, SegmentFileKind::FieldNorms);
  auto statement_norms = norms.open_composite_field(kStatement);
  auto subject_norms = norms.open_composite_field(kSubject);
  ASSERT_TRUE(statement_norms && subject_norms);
  // One norm id per doc. Token counts up to 40 are their own id, so these bytes read as 6, 5 and 0
  // tokens.
  EXPECT_EQ(bytes_of(*statement_norms), (std::vector<std::uint8_t>{6, 5, 0}));
  EXPECT_EQ(bytes_of(*subject_norms), (std::vector<std::uint8_t>{1, 2, 0}));
  EXPECT_FALSE(norms.open_composite_field(kRelation));  // indexed without norms

  auto fast = open_columnar_reader(open_body(directory, segment, SegmentFileKind::FastFields), meta->schema);
  ASSERT_TRUE(fast.has_value());
  EXPECT_EQ(fast->columnar->num_rows(), 3u);
  auto columns = list_columns(*fast->columnar, "fact_id");
  ASSERT_TRUE(columns.has_value());
  ASSERT_EQ(columns->size(), 1u);
  EXPECT_EQ((*columns)[0].column_type, ColumnType::U64);
  auto column_bytes = (*columns)[0].file_slice.read_bytes();
  ASSERT_TRUE(column_bytes.has_value());
  auto fact_ids = open_u64_column(*column_bytes, (*columns)[0].format_version);
  ASSERT_TRUE(fact_ids.has_value());
  for (std::uint32_t doc = 0; doc < 3; ++doc) {
    const auto rows = fact_ids->index.value_row_range_of_doc(doc);
    ASSERT_EQ(rows.end - rows.start, 1u);
    EXPECT_EQ(fact_ids->values->get_val(rows.start), 10u + doc);
  }
  EXPECT_TRUE(list_columns(*fast->columnar, "note")->empty());

  auto store = open_doc_store(open_body(directory, segment, SegmentFileKind::Store), 100);
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->decompressor_id, DocStoreCompressor::Uncompressed);
  EXPECT_EQ(store->doc_store_version, 2);
  // One uncompressed block: the stored "note" of doc 0 is in it, the texts of fields that are
  // not stored are not. One checkpoint layer covers docs 0 to 3 and the whole block.
  const auto blocks = bytes_of(store->data);
  // A plain byte search finds stored text only because the block is not compressed.
  const auto holds = [&blocks](std::string_view text) {
    return std::search(blocks.begin(), blocks.end(), text.begin(), text.end()) != blocks.end();
  };
  EXPECT_TRUE(holds("kept"));
  // "cat" stands in doc 0's statement, which is indexed but not stored.
  EXPECT_FALSE(holds("cat"));
  ASSERT_EQ(store->skip_index->layers.size(), 1u);
  // Each number takes one byte here: the low seven bits hold the value and the top bit marks its
  // last byte, so 0x83 is 3. The bytes read as docs 0 to 3, then offsets 0 to the block's size.
  // The last one holds only while the block is shorter than 128 bytes.
  const auto layer = store->skip_index->layers[0].as_slice();
  EXPECT_EQ(std::vector<std::uint8_t>(layer.begin(), layer.end()),
            (std::vector<std::uint8_t>{0x80, 0x83, 0x80, static_cast<std::uint8_t>(0x80 | blocks.size())}));

  // The second segment: its own doc ids from 0.
  const SegmentMeta& other = meta->segments[1];
  auto other_statement = open_field(open_composite(directory, other, SegmentFileKind::Terms),
                                    open_composite(directory, other, SegmentFileKind::Postings), kStatement);
  ASSERT_TRUE(other_statement);
  // Doc ids start again in each segment: this doc is 0 here and all three "cat" tokens are its
  // frequency.
  EXPECT_EQ(read_postings(*other_statement, RecordOption::WithFreqs, "cat"), (Postings{{0, 3}}));
  // No document of this segment has a subject, so the field has no part in the dictionary file.
  EXPECT_FALSE(open_composite(directory, other, SegmentFileKind::Terms).open_composite_field(kSubject));
}

TEST(IndexKitTest, AModuleLikeIndexReadsBackThroughTheEngineReaders) {
  auto files = build_index_files(module_like_input());
  ASSERT_TRUE(files.has_value()) << files.error();
  EXPECT_EQ(files->files.front().name, "meta.json");
  // "meta.json" plus, for each of the two segments, terms, postings, positions, field norms, fast
  // fields and doc store.
  EXPECT_EQ(files->files.size(), 1u + 2u * 6u);  // no deletions, so no ".del"
  RamDirectory directory;
  ASSERT_TRUE(write_index_files(directory, *files));
  expect_module_like_index(directory);
}

class IndexKitFolderTest : public tolvaran::testing::TempFolderTest {};

// The input gives no segment ids, and the ids are part of the file names, so equal names show that
// the kit repeats its ids from one build to the next.
TEST_F(IndexKitFolderTest, TheSameInputWritesTheSameBytesIntoAFolder) {
  auto first = build_index_files(module_like_input());
  auto again = build_index_files(module_like_input());
  ASSERT_TRUE(first && again);
  ASSERT_EQ(first->files.size(), again->files.size());
  for (std::size_t i = 0; i < first->files.size(); ++i) {
    EXPECT_EQ(first->files[i].name, again->files[i].name);
    EXPECT_EQ(first->files[i].bytes, again->files[i].bytes) << first->files[i].name;
  }

  // Writes a third build to disk and compares it with the first one, then reads the folder through
  // the mapped directory with the same checks as the in-memory index.
  auto written = write_index_folder(folder_, module_like_input());
  ASSERT_TRUE(written.has_value()) << written.error();
  for (const IndexFile& file : first->files) EXPECT_EQ(read(folder_ / file.name), file.bytes) << file.name;
  auto directory = open_mmap_directory(folder_);
  ASSERT_TRUE(directory.has_value());
  expect_module_like_index(*directory);
}

// The kit does not create the target folder, so a wrong path is reported instead of leaving an
// index in an unexpected place.
TEST_F(IndexKitFolderTest, AMissingFolderIsRefused) {
  auto written = write_index_folder(folder_ / "absent", module_like_input());
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("could not open the folder"), std::string::npos);
}

// Options that differ from the defaults in every field type, so a key left out or misnamed in
// "meta.json" shows as a different schema read back.
TEST(IndexKitTest, EveryFieldTypeKeepsItsOptionsInMetaJson) {
  TextOptions text = text_field(RecordOption::WithFreqsAndPositions, false, "en_stem");
  text.stored = true;
  text.coerce = true;
  text.fast.value = FastFieldEnabledWithTokenizer{TokenizerName("raw")};
  NumericOptions numeric{.indexed = true, .fieldnorms = false, .fast = true, .stored = true, .coerce = true};
  DateOptions date{.indexed = true, .fieldnorms = true, .fast = false, .stored = true,
                   .precision = DatePrecision::Microseconds};
  BytesOptions bytes{.indexed = false, .fieldnorms = true, .fast = true, .stored = false};
  JsonObjectOptions json;
  json.stored = true;
  json.indexing = TextFieldIndexing{RecordOption::WithFreqs, true, TokenizerName("whitespace")};
  json.fast.value = FastFieldIsEnabled{true};
  json.expand_dots_enabled = true;
  IpAddrOptions ip{.fast = true, .stored = false, .indexed = true, .fieldnorms = true};
  SchemaBuilder builder;
  ASSERT_TRUE(builder.add_field({"text", FieldType::str(text)}));
  // Default options sit next to the changed ones, so settings that are off must also read back as
  // off.
  ASSERT_TRUE(builder.add_field({"plain", FieldType::str(TextOptions{})}));
  ASSERT_TRUE(builder.add_field({"u", FieldType::u64(numeric)}));
  ASSERT_TRUE(builder.add_field({"i", FieldType::i64(numeric)}));
  ASSERT_TRUE(builder.add_field({"f", FieldType::f64(numeric)}));
  ASSERT_TRUE(builder.add_field({"b", FieldType::boolean(numeric)}));
  ASSERT_TRUE(builder.add_field({"d", FieldType::date(date)}));
  ASSERT_TRUE(builder.add_field({"h", FieldType::facet(FacetOptions{.stored = true})}));
  ASSERT_TRUE(builder.add_field({"y", FieldType::bytes(bytes)}));
  ASSERT_TRUE(builder.add_field({"j", FieldType::json_object(json)}));
  ASSERT_TRUE(builder.add_field({"p", FieldType::ip_addr(ip)}));
  // No segments are added: the whole round trip runs through "meta.json".
  IndexInput input;
  input.schema = builder.build();
  input.payload = "built by a test";
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const auto& meta = written->meta;
  ASSERT_EQ(meta->schema->num_fields(), input.schema->num_fields());
  for (Field field = 0; field < input.schema->num_fields(); ++field) {
    EXPECT_EQ(meta->schema->get_field_entry(field), input.schema->get_field_entry(field)) << field;
  }
  EXPECT_EQ(meta->payload, "built by a test");
}

TEST(IndexKitTest, AnIndexWithoutSegmentsAndAnEmptySegmentOpen) {
  IndexInput input;
  input.schema = module_like_schema();
  // One segment without documents. Its files are still written and have to open.
  input.segments.emplace_back();
  auto files = build_index_files(input);
  ASSERT_TRUE(files.has_value()) << files.error();
  RamDirectory directory;
  ASSERT_TRUE(write_index_files(directory, *files));
  auto inventory = SegmentMetaInventory::create();
  auto meta = read_index_meta(directory, *inventory);
  ASSERT_TRUE(meta.has_value());
  ASSERT_EQ(meta->segments.size(), 1u);
  const SegmentMeta& segment = meta->segments[0];
  EXPECT_EQ(segment.max_doc(), 0u);
  // Without tokens the field has no part, while the fast-field and store files open even though
  // they hold no values.
  EXPECT_FALSE(open_composite(directory, segment, SegmentFileKind::Postings).open_composite_field(kStatement));
  EXPECT_TRUE(open_columnar_reader(open_body(directory, segment, SegmentFileKind::FastFields), meta->schema));
  EXPECT_TRUE(open_doc_store(open_body(directory, segment, SegmentFileKind::Store), 100));

  input.segments.clear();
  auto no_segments = build_index_files(input);
  ASSERT_TRUE(no_segments.has_value());
  // With no segments only "meta.json" is left.
  EXPECT_EQ(no_segments->files.size(), 1u);
}

TEST(IndexKitTest, AModuleIndexHasItsSevenFieldsAndAnalyzers) {
  IndexInput input;
  input.schema = module_index_schema();
  // The topic's string literal is split after the escaped bytes because a hex escape takes in each
  // following hex digit, and the "b" and "e" of "ber" would be swallowed.
  input.segments.emplace_back().documents.push_back(Document()
                                                        .add_text(kModuleStatementField, "Paris is the capital")
                                                        .add_text(kModuleSubjectField, "PARIS")
                                                        .add_text(kModuleObjectField, "France")
                                                        .add_text(kModuleRelationField, "Capital Of")
                                                        .add_text(kModuleKindField, "fact")
                                                        .add_text(kModuleTopicField, "\xC3\x9C" "ber Cities")
                                                        .add_u64(kModuleFactIdField, 42));
  // The raw analyzer makes one empty token of an empty text, which is a term like any other.
  input.segments[0].documents.push_back(Document().add_text(kModuleKindField, "").add_u64(kModuleFactIdField, 43));
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const RamDirectory& directory = written->directory;
  const auto& meta = written->meta;
  const char* names[] = {"statement", "subject", "object", "relation", "kind", "topic", "fact_id"};
  ASSERT_EQ(meta->schema->num_fields(), 7u);
  // The names are listed by field number, so the loop pins the order of the schema as well as its
  // names.
  for (Field field = 0; field < 7; ++field) EXPECT_EQ(meta->schema->get_field_name(field), names[field]);
  // The fact id is only readable as a column; no term lookup can find it.
  EXPECT_TRUE(field_is_fast(meta->schema->get_field_entry(kModuleFactIdField).field_type));
  EXPECT_FALSE(field_is_indexed(meta->schema->get_field_entry(kModuleFactIdField).field_type));

  const SegmentMeta& segment = meta->segments[0];
  const CompositeFile terms = open_composite(directory, segment, SegmentFileKind::Terms);
  const CompositeFile postings = open_composite(directory, segment, SegmentFileKind::Postings);
  const CompositeFile norms = open_composite(directory, segment, SegmentFileKind::FieldNorms);
  // For each text field, one term as its analyzer should leave it and whether the field keeps
  // norms.
  struct Case {
    Field field;
    const char* term;
    bool with_norms;
  };
  // Relation and kind use the raw form, so "Capital Of" keeps its capitals and space, while the
  // terms of the other fields are lowercased words. Relation, kind and topic have no norms.
  const Case cases[] = {
      {kModuleStatementField, "capital", true}, {kModuleSubjectField, "paris", true},
      {kModuleObjectField, "france", true},     {kModuleRelationField, "Capital Of", false},
      {kModuleKindField, "fact", false},        {kModuleTopicField, "\xC3\xBC" "ber", false},
  };
  for (const Case& c : cases) {
    auto field = open_field(terms, postings, c.field);
    ASSERT_TRUE(field) << c.field;
    EXPECT_EQ(read_postings(*field, RecordOption::Basic, c.term), (Postings{{0, 1}})) << c.field;
    EXPECT_EQ(norms.open_composite_field(c.field).has_value(), c.with_norms) << c.field;
  }
  auto kind = open_field(terms, postings, kModuleKindField);
  ASSERT_TRUE(kind);
  EXPECT_EQ(read_postings(*kind, RecordOption::Basic, ""), (Postings{{1, 1}}));
}

// Terms in more than one full block: the postings round-trip, and each block's skip entry
// bounds every doc of the block, the shortest field with the highest frequency.
TEST(IndexKitTest, FullBlocksReadBackAndTheirSkipEntriesBoundEveryDoc) {
  // "w" is in each of the 300 docs, so its posting list fills the blocks and slot numbers run
  // along with doc ids.
  IndexInput input;
  input.schema = module_like_schema();
  SegmentInput segment;
  Postings expected_w;
  std::vector<std::uint8_t> norm_of;
  for (std::uint32_t doc = 0; doc < 300; ++doc) {
    // w_count runs from 1 to 5 and x_count from 0 to 10. Doc 9, for example, gets 5 of "w" and 63
    // % 11 = 8 of "x", a field of 13 tokens. The "x" tokens vary the length apart from the
    // frequency, so the shortest doc and the one with the highest frequency need not be the same.
    const std::uint32_t w_count = doc % 5 + 1;
    const std::uint32_t x_count = doc * 7 % 11;
    std::string text;
    for (std::uint32_t i = 0; i < w_count; ++i) text += "w ";
    for (std::uint32_t i = 0; i < x_count; ++i) text += "x ";
    segment.documents.push_back(Document().add_text(kStatement, text));
    expected_w.push_back({doc, w_count});
    // The norm counts both words; the largest possible length is 15, which is its own id.
    norm_of.push_back(fieldnorm_id_of(w_count + x_count));
  }
  input.segments.push_back(std::move(segment));
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const RamDirectory& directory = written->directory;
  const auto& meta = written->meta;
  const SegmentMeta& meta_segment = meta->segments[0];
  auto field = open_field(open_composite(directory, meta_segment, SegmentFileKind::Terms),
                          open_composite(directory, meta_segment, SegmentFileKind::Postings), kStatement);
  ASSERT_TRUE(field);
  EXPECT_EQ(read_postings(*field, RecordOption::WithFreqs, "w"), expected_w);

  auto found = lookup_fst_key(field->dictionary.fst(), std::vector<std::uint8_t>{'w'});
  ASSERT_TRUE(found && found->found);
  auto info = get_term_info(field->dictionary, found->output);
  ASSERT_TRUE(info.has_value());
  auto postings = open_block_postings(field->postings, RecordOption::WithFreqs, *info, true);
  ASSERT_TRUE(postings.has_value());
  // Only full blocks are visited, so 300 docs must cover at least two blocks of kBlockDocs.
  for (std::uint32_t block = 0; block < 2; ++block) {
    // The bound belongs to the current block and is read before the docs are decoded, since
    // skipping a block only pays if its bound is known without loading it.
    const BlockMaxBound bound = block_max_bound(*postings);
    load_postings_block(*postings);
    for (std::uint32_t slot = 0; slot < kBlockDocs; ++slot) {
      const DocId doc = postings->docs[slot];
      // A higher frequency and a shorter field both raise a score, so the bound pairs the highest
      // frequency with the lowest norm id. The two may come from different docs; a bound below any
      // doc of the block would let a search skip a match that belongs in the results.
      EXPECT_GE(bound.term_freq, postings->term_freqs[slot]) << doc;
      EXPECT_LE(bound.fieldnorm_id, norm_of[doc]) << doc;
    }
    advance_block_postings(*postings);
  }
}

TEST(IndexKitTest, DeletedDocsBecomeAnAliveBitsetNamedWithTheDeleteOpstamp) {
  IndexInput input = module_like_input();
  // Out of order and with a repeat: the set is {0, 2}, so two deletions are counted, not three.
  input.segments[0].deleted_docs = {2, 0, 2};
  input.segments[0].delete_opstamp = 17;
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const RamDirectory& directory = written->directory;
  const auto& meta = written->meta;
  const SegmentMeta& segment = meta->segments[0];
  ASSERT_TRUE(segment.deletes());
  EXPECT_EQ(segment.deletes()->num_deleted_docs, 2u);
  EXPECT_EQ(segment.deletes()->opstamp, 17u);
  EXPECT_FALSE(meta->segments[1].deletes());
  EXPECT_EQ(segment_file_name(segment, SegmentFileKind::Delete).string(),
            segment.segment_id().uuid_string() + ".17.del");
  // max_doc 3, then one word in which only doc 1 is alive.
  EXPECT_EQ(bytes_of(open_body(directory, segment, SegmentFileKind::Delete)),
            (std::vector<std::uint8_t>{3, 0, 0, 0, 0b010, 0, 0, 0, 0, 0, 0, 0}));
  // Deleted docs keep their postings.
  auto statement = open_field(open_composite(directory, segment, SegmentFileKind::Terms),
                              open_composite(directory, segment, SegmentFileKind::Postings), kStatement);
  ASSERT_TRUE(statement);
  // Doc 0 is deleted but still listed, so a reader has to check the alive bitset after reading
  // postings, and counts taken from postings include deleted docs.
  EXPECT_EQ(read_postings(*statement, RecordOption::WithFreqs, "cat"), (Postings{{0, 1}}));
}

// Indexed values of the other kinds are keyed by their order-preserving key bytes; their field
// norms count values.
TEST(IndexKitTest, IndexedNonTextValuesAreKeyedByTheirKeyBytes) {
  SchemaBuilder builder;
  NumericOptions indexed;
  indexed.indexed = true;
  // Norms are asked for on the numeric fields only; the date field keeps the default, which the
  // last check of this test uses.
  indexed.fieldnorms = true;
  DateOptions date;
  date.indexed = true;
  BytesOptions bytes;
  bytes.indexed = true;
  ASSERT_TRUE(builder.add_field({"year", FieldType::u64(indexed)}));
  ASSERT_TRUE(builder.add_field({"delta", FieldType::i64(indexed)}));
  ASSERT_TRUE(builder.add_field({"ratio", FieldType::f64(indexed)}));
  ASSERT_TRUE(builder.add_field({"flag", FieldType::boolean(indexed)}));
  ASSERT_TRUE(builder.add_field({"when", FieldType::date(date)}));
  ASSERT_TRUE(builder.add_field({"blob", FieldType::bytes(bytes)}));
  IndexInput input;
  input.schema = builder.build();
  SegmentInput& segment = input.segments.emplace_back();
  // Two years in one doc: both are indexed, and the norm counts them as 2.
  segment.documents.push_back(Document()
                                  .add_u64(0, 1999)
                                  .add_u64(0, 2024)
                                  .add_i64(1, -3)
                                  .add_f64(2, 0.5)
                                  .add_bool(3, true)
                                  .add_date(4, DateTime{-7})
                                  .add_bytes(5, {0, 1}));
  segment.documents.push_back(Document().add_u64(0, 2024).add_i64(1, -3).add_bool(3, true));
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const RamDirectory& directory = written->directory;
  const auto& meta = written->meta;
  const SegmentMeta& segment_meta = meta->segments[0];
  const CompositeFile terms = open_composite(directory, segment_meta, SegmentFileKind::Terms);
  const CompositeFile postings = open_composite(directory, segment_meta, SegmentFileKind::Postings);
  // Turns the fixed eight-byte key into the vector form that the table and read_postings use.
  const auto key = [](const KeyBytes8& bytes) { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); };

  struct Case {
    Field field;
    std::vector<std::uint8_t> key;
    Postings expected;
  };
  // The bool true is keyed as the u64 1 and a date as an i64, while bytes are their own key
  // without encoding.
  const Case cases[] = {
      {0, key(encode_u64_key(1999)), {{0, 1}}},
      {0, key(encode_u64_key(2024)), {{0, 1}, {1, 1}}},
      {1, key(encode_i64_key(-3)), {{0, 1}, {1, 1}}},
      {2, key(encode_f64_key(0.5)), {{0, 1}}},
      {3, key(encode_u64_key(1)), {{0, 1}, {1, 1}}},
      {4, key(encode_i64_key(-7)), {{0, 1}}},
      {5, {0, 1}, {{0, 1}}},
  };
  for (const Case& c : cases) {
    auto field = open_field(terms, postings, c.field);
    ASSERT_TRUE(field) << c.field;
    EXPECT_EQ(read_postings(*field, RecordOption::Basic, c.key), c.expected) << c.field;
  }
  auto year = open_field(terms, postings, 0);
  // Values count as tokens: two in doc 0 and one in doc 1.
  EXPECT_EQ(year->total_tokens, 3u);
  const CompositeFile norms = open_composite(directory, segment_meta, SegmentFileKind::FieldNorms);
  auto year_norms = norms.open_composite_field(0);
  ASSERT_TRUE(year_norms);
  EXPECT_EQ(bytes_of(*year_norms), (std::vector<std::uint8_t>{2, 1}));
  EXPECT_FALSE(norms.open_composite_field(4));  // indexed without norms
}

TEST(IndexKitTest, PositionRecordingFieldsGetAnEmptyPositionListPerTerm) {
  SchemaBuilder builder;
  const auto options = text_field(RecordOption::WithFreqsAndPositions, true, "default");
  ASSERT_TRUE(builder.add_field({"body", FieldType::str(options)}));
  IndexInput input;
  input.schema = builder.build();
  input.segments.emplace_back().documents.push_back(Document().add_text(0, "b a b"));
  auto written = write_and_read_back(input);
  ASSERT_TRUE(written);
  const RamDirectory& directory = written->directory;
  const auto& meta = written->meta;
  const SegmentMeta& segment = meta->segments[0];
  auto field = open_field(open_composite(directory, segment, SegmentFileKind::Terms),
                          open_composite(directory, segment, SegmentFileKind::Postings), 0);
  ASSERT_TRUE(field);
  // The frequency of 2 is kept although the position list of this term is empty.
  EXPECT_EQ(read_postings(*field, RecordOption::WithFreqsAndPositions, "b"), (Postings{{0, 2}}));
  auto positions = open_composite(directory, segment, SegmentFileKind::Positions).open_composite_field(0);
  ASSERT_TRUE(positions);
  // One byte for each of the two terms "a" and "b"; 0x80 is the number 0 in its one-byte form.
  EXPECT_EQ(bytes_of(*positions), (std::vector<std::uint8_t>{0x80, 0x80}));
  // Ordinals follow the sorted terms, so "a" owns bytes 0 to 1 and "b" bytes 1 to 2. Each term
  // needs its own range, because a reader finds the list through it.
  for (std::uint64_t ordinal = 0; ordinal < 2; ++ordinal) {
    auto info = get_term_info(field->dictionary, ordinal);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->positions_bytes, (ByteRange{ordinal, ordinal + 1}));
  }
}

TEST(IndexKitTest, InputThatCannotBeWrittenIsRefusedWithAMessage) {
  SchemaBuilder builder;
  NumericOptions fast;
  fast.fast = true;
  // The schema accepts a tokenizer name that is not registered; the refusal comes only when a
  // document has text for the field.
  ASSERT_TRUE(builder.add_field({"title", FieldType::str(text_field(RecordOption::Basic, true, "nowhere"))}));
  ASSERT_TRUE(builder.add_field({"count", FieldType::u64(fast)}));
  ASSERT_TRUE(builder.add_field({"tags", FieldType::facet(FacetOptions{})}));
  const SchemaHandle schema = builder.build();

  struct Case {
    const char* name;
    std::function<void(IndexInput&)> change;
    const char* message;
  };
  // The message names the segment, the document and the field where these apply, so a caller can
  // find the bad value.
  const Case cases[] = {
      {"field outside the schema", [](IndexInput& in) { in.segments[0].documents[0].add_u64(3, 1); },
       "segment 0: document 0: field number 3 is not in the schema, which has 3 fields"},
      {"wrong kind", [](IndexInput& in) { in.segments[0].documents[0].add_text(1, "7"); },
       "segment 0: document 0: field 'count' is of type u64 and cannot hold a text value"},
      {"unsupported type", [](IndexInput& in) { in.segments[0].documents[0].add_text(2, "/a"); },
       "segment 0: document 0: field 'tags' is of type facet, whose values the index kit does not write"},
      {"unknown tokenizer", [](IndexInput& in) { in.segments[0].documents[0].add_text(0, "x"); },
       "segment 0: document 0: field 'title' names the tokenizer 'nowhere', which is not registered"},
      {"deleted doc outside", [](IndexInput& in) { in.segments[0].deleted_docs = {1}; },
       "segment 0: deleted doc 1 is not below the segment's 1 documents"},
      {"segment id twice",
       [](IndexInput& in) {
         // Copies the segment and then gives both the same id. The error names segment 1, the
         // second user of the id.
         in.segments.push_back(in.segments[0]);
         in.segments[0].segment_id = in.segments[1].segment_id = SegmentId{};
       },
       "segment 1: the segment id 00000000000000000000000000000000 is used twice"},
  };
  for (const Case& c : cases) {
    IndexInput input;
    input.schema = schema;
    // The base input fills only "count", so each case fails for its own change and nothing else.
    input.segments.emplace_back().documents.push_back(Document().add_u64(1, 5));
    c.change(input);
    auto files = build_index_files(input);
    ASSERT_FALSE(files.has_value()) << c.name;
    EXPECT_EQ(files.error(), c.message) << c.name;
  }
}

TEST(IndexKitTest, AFailedWriteIsReported) {
  auto files = build_index_files(module_like_input());
  ASSERT_TRUE(files.has_value());
  RamDirectory directory;
  // Set after the files are built, so the failure can come only from writing.
  directory.fail_writes(true);
  auto written = write_index_files(directory, *files);
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("could not write"), std::string::npos);
  // No "meta.json" may remain after this failure, since it is what makes a directory readable as
  // an index.
  EXPECT_FALSE(directory.contents("meta.json"));
}

}  // namespace
}  // namespace orvalin::kit::testing
