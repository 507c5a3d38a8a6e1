/*
 * Reads single fields of an open segment: the dictionary, postings, positions and token total that
 * inverted_index brings together. A field with postings is built on the first request and then
 * cached, also for copies of the segment reader; a field without postings or with a damaged part
 * is tried anew each time. The tests start from a sample segment, often with one part replaced or
 * dropped before the files are written. Damage to a field's parts shows when the field is
 * requested, not when the segment is opened.
 */
#include "engine/index/inverted_index_reader.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/index/segment_reader.h"
#include "engine/termdict/fst_lookup.h"
#include "tests/engine/index/index_fixture.h"

namespace orvalin {
namespace {

using testing::Bytes;
using testing::IndexFiles;

const std::string kId = testing::segment_id(7);

// Takes the postings by value, so advancing here leaves the caller's at their first block.
std::vector<DocId> all_docs(BlockPostings postings) {
  std::vector<DocId> docs;
  for (;;) {
    for (DocId doc : block_docs(postings)) docs.push_back(doc);
    // A block that is not full is the last, and its docs have been taken by now. When the number
    // of docs is an exact multiple of kBlockDocs, this relies on the next block reporting none.
    if (postings.doc_count < kBlockDocs) return docs;
    advance_block_postings(postings);
  }
}

TEST(InvertedIndexReader, ReadsAFieldsDictionaryPostingsAndTokenCount) {
  const auto reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kId, 300)}));
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  const auto body = reader->inverted_index(testing::kBody);
  ASSERT_TRUE(body.has_value()) << body.error().message();
  EXPECT_EQ((*body)->record_option(), RecordOption::WithFreqsAndPositions);
  // The sample segment declares 3 tokens per doc: 3 * 300 = 900.
  EXPECT_EQ((*body)->total_num_tokens(), 900u);
  EXPECT_EQ((*body)->terms().num_terms(), 2u);

  const std::string_view beta = "beta";
  const auto lookup = lookup_fst_key((*body)->terms().fst(),
                                     tolvaran::Bytes(reinterpret_cast<const std::uint8_t*>(beta.data()), beta.size()));
  ASSERT_TRUE(lookup.has_value() && lookup->found);
  const auto info = get_term_info((*body)->terms(), lookup->output);
  ASSERT_TRUE(info.has_value());
  // The even docs of 300 run from 0 to 298, which makes 150.
  EXPECT_EQ(info->doc_freq, 150u);
  // The option asked for may be less than what the field records: the body has positions too, but
  // only frequencies are requested.
  const auto postings = (*body)->read_postings(*info, RecordOption::WithFreqs);
  ASSERT_TRUE(postings.has_value()) << postings.error().message();
  const auto docs = all_docs(*postings);
  ASSERT_EQ(docs.size(), 150u);
  EXPECT_EQ(docs.back(), 298u);

  const auto title = reader->inverted_index(testing::kTitle);
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ((*title)->record_option(), RecordOption::WithFreqs);
  EXPECT_EQ((*title)->total_num_tokens(), 2u);
}

TEST(InvertedIndexReader, FieldsWithoutPostingsGetFreshEmptyReaders) {
  const auto reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kId, 3)}));
  ASSERT_TRUE(reader.has_value());
  const struct {
    std::uint32_t field;
    RecordOption record;
  } cases[] = {
      {testing::kNote, RecordOption::Basic},  // not indexed
      {testing::kId, RecordOption::Basic},    // indexed, but no doc has a term
  };
  for (const auto& c : cases) {
    const auto first = reader->inverted_index(c.field);
    ASSERT_TRUE(first.has_value()) << c.field;
    EXPECT_EQ((*first)->record_option(), c.record);
    EXPECT_EQ((*first)->total_num_tokens(), 0u);
    EXPECT_EQ((*first)->terms().num_terms(), 0u);
    EXPECT_TRUE((*first)->postings_data().is_empty());
    // Compares pointers, not contents. The first reader is still alive, so a new one cannot reuse
    // its address.
    EXPECT_NE(*reader->inverted_index(c.field), *first);  // never cached
  }

  // An indexed text field that no document has keeps its own record option.
  auto segment = testing::sample_segment(kId, 3);
  // Removes the body from the term, postings and positions files alike, while the schema goes on
  // declaring it. That makes an empty field rather than a damaged one.
  segment.fields.erase(testing::kBody);
  const auto without_body = testing::open_first_segment(testing::write_index({segment}));
  ASSERT_TRUE(without_body.has_value());
  EXPECT_EQ((*without_body->inverted_index(testing::kBody))->record_option(), RecordOption::WithFreqsAndPositions);
}

TEST(InvertedIndexReader, ASecondRequestGetsTheCachedReaderAlsoThroughACopy) {
  const auto reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kId, 3)}));
  ASSERT_TRUE(reader.has_value());
  const auto first = reader->inverted_index(testing::kBody);
  const SegmentReader copy = *reader;
  // Pointer equality shows that the copy reaches the same cached reader and does not build its
  // own.
  EXPECT_EQ(*copy.inverted_index(testing::kBody), *first);
  EXPECT_EQ(*reader->inverted_index(testing::kBody), *first);
}

// The segment's files with one part of the body field replaced.
IndexFiles with_body_part(const std::string& extension, const Bytes& part) {
  IndexFiles files = testing::write_index({testing::sample_segment(kId, 3)});
  // The whole composite file is replaced, so the title loses its part as well; only the body
  // should be requested from these files.
  files[kId + extension] = testing::footed(testing::composite({{testing::kBody, part}}));
  return files;
}

TEST(InvertedIndexReader, DamagedPartsAreRefusedWithTheirMessages) {
  auto no_positions = testing::sample_segment(kId, 3);
  // Leaves out the positions file altogether. The segment must still open, and the error appears
  // once the body is requested.
  no_positions.with_positions = false;
  // The dictionary's kind is its last four bytes, lowest first: {9, 9, 2, 0, 0, 0} is two bytes of
  // dictionary and kind 2, and {7, 0, 0, 0} is kind 7 with nothing before it. The two short parts
  // are each one byte below their minimum, 3 of 4 and 7 of 8.
  const struct {
    const char* label;
    IndexFiles files;
    std::string message;
  } cases[] = {
      {"no positions file", testing::write_index({no_positions}),
       "Data corrupted: 'Data corruption: Failed to open field \"body\"'s positions in the composite file. Has the "
       "schema been modified?.'"},
      {"no positions part",
       [] {
         IndexFiles files = testing::write_index({testing::sample_segment(kId, 3)});
         // The file is present and well formed but has a part for the title only, which gives the
         // same message as a missing file.
         files[kId + ".pos"] = testing::footed(testing::composite({{testing::kTitle, {}}}));
         return files;
       }(),
       "Data corrupted: 'Data corruption: Failed to open field \"body\"'s positions in the composite file. Has the "
       "schema been modified?.'"},
      {"no term part",
       [] {
         IndexFiles files = testing::write_index({testing::sample_segment(kId, 3)});
         // Only the dictionary goes. The body still has its parts in the other two files, so this
         // is an error and not an empty field.
         files[kId + ".term"] = testing::footed(testing::composite({}));
         return files;
       }(),
       "Data corrupted: 'Data corruption: Failed to open field \"body\"'s term dictionary in the composite file. Has "
       "the schema been modified?.'"},
      {"sstable kind", with_body_part(".term", {9, 9, 2, 0, 0, 0}),
       "An IO error occurred: 'Unsupported dictionary type, compiled orvalin with Fst, but got SSTable'"},
      {"unknown kind", with_body_part(".term", {7, 0, 0, 0}),
       "An IO error occurred: 'Unsupported dictionary type, found 7'"},
      {"short term part", with_body_part(".term", {1, 0, 0}),
       "Data corrupted: 'Data corruption: field \"body\"'s term dictionary holds 3 bytes, fewer than its 4-byte "
       "kind.'"},
      {"short postings part", with_body_part(".idx", {1, 2, 3, 4, 5, 6, 7}),
       "Data corrupted: 'Data corruption: field \"body\"'s postings hold 7 bytes, fewer than their 8-byte token "
       "count.'"},
  };
  for (const auto& c : cases) {
    const auto reader = testing::open_first_segment(c.files);
    ASSERT_TRUE(reader.has_value()) << c.label << ": " << reader.error().message();
    const auto field = reader->inverted_index(testing::kBody);
    ASSERT_FALSE(field.has_value()) << c.label;
    EXPECT_EQ(field.error().message(), c.message) << c.label;
    // Nothing is cached: the body fails again.
    EXPECT_FALSE(reader->inverted_index(testing::kBody).has_value()) << c.label;
  }
}

TEST(InvertedIndexReader, TheTokenCountIsTheFirstEightBytesOfThePostingsPart) {
  const Bytes empty_dictionary = [] {
    // The built dictionary comes without a kind, so kind 1, which the reader accepts, is appended
    // below.
    const auto slice = build_empty_term_dictionary();
    const auto bytes = slice.read_bytes();
    Bytes out(bytes->as_slice().begin(), bytes->as_slice().end());
    out.insert(out.end(), {1, 0, 0, 0});
    return out;
  }();
  // Eight bytes hold the total, 0x10 = 16, and one byte of postings follows. The dictionary has no
  // terms, so nothing points at that byte and its value does not matter.
  IndexFiles files = with_body_part(".idx", {0x10, 0, 0, 0, 0, 0, 0, 0, 0xAB});
  files[kId + ".term"] = testing::footed(testing::composite({{testing::kBody, empty_dictionary}}));
  const auto reader = testing::open_first_segment(files);
  ASSERT_TRUE(reader.has_value());
  const auto body = reader->inverted_index(testing::kBody);
  ASSERT_TRUE(body.has_value()) << body.error().message();
  EXPECT_EQ((*body)->total_num_tokens(), 16u);
  EXPECT_EQ((*body)->postings_data().len(), 1u);
}

TEST(InvertedIndexReader, TermRangesBeyondTheFieldsBytesAreErrors) {
  const auto reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kId, 3)}));
  ASSERT_TRUE(reader.has_value());
  const auto body = *reader->inverted_index(testing::kBody);
  const std::uint64_t postings_len = body->postings_data().len();

  // Starts at the last byte and ends one past the length, so the start alone would pass a check.
  TermInfo past_postings{1, {postings_len - 1, postings_len + 1}, {0, 0}};
  const auto postings = body->read_postings(past_postings, RecordOption::Basic);
  ASSERT_FALSE(postings.has_value());
  EXPECT_EQ(postings.error().kind(), EngineError::Kind::IoError) << postings.error().message();
  // The start lies behind the end. Subtracting them as unsigned numbers would wrap to a huge
  // length, so the order itself has to be checked.
  TermInfo reversed{1, {4, 2}, {0, 0}};
  EXPECT_FALSE(body->read_postings(reversed, RecordOption::Basic).has_value());

  // The sample's positions are empty, so a single byte is already out of range. The error is
  // DataCorruption here, where the postings above gave IoError.
  for (const ByteRange range : {ByteRange{0, 1}, ByteRange{3, 2}, ByteRange{~0ull, 0}}) {
    const auto positions = body->read_positions_bytes(TermInfo{1, {0, 0}, range});
    ASSERT_FALSE(positions.has_value());
    EXPECT_EQ(positions.error().kind(), EngineError::Kind::DataCorruption);
  }
  // An empty range is valid even though there are no positions at all.
  EXPECT_EQ(body->read_positions_bytes(TermInfo{}).value().len(), 0u);
}

TEST(InvertedIndexReader, ThreadsAskingForOneFieldAtOnceAllGetAReader) {
  const auto reader = testing::open_first_segment(testing::write_index({testing::sample_segment(kId, 20)}));
  ASSERT_TRUE(reader.has_value());
  // Sized before the threads start, and each thread writes its own element, so the results need no
  // lock.
  std::vector<SharedInvertedIndexReader> got(4);
  {
    // A jthread joins in its destructor, so the end of this scope waits for all four before the
    // results are read.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The index is captured by value because the loop goes on changing it. An error becomes a
      // null pointer, which the loop below catches on the test's own thread.
      threads.emplace_back([&, i] { got[i] = reader->inverted_index(testing::kBody).value_or(nullptr); });
    }
  }
  for (const auto& field : got) {
    ASSERT_NE(field, nullptr);
    // Each thread must get a complete reader: 3 tokens for each of 20 docs make 60.
    EXPECT_EQ(field->total_num_tokens(), 60u);
  }
  // Whichever insert came last is the one every later request gets.
  const auto cached = *reader->inverted_index(testing::kBody);
  EXPECT_EQ(*reader->inverted_index(testing::kBody), cached);
}

}  // namespace
}  // namespace orvalin
