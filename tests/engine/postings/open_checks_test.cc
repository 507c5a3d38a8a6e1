// Damaged lists are refused when they are opened, each with its own message, so that reading an
// opened list never fails and never leaves the term's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/postings/postings_test_support.h"

namespace orvalin {
namespace {

using testing::make_docs;

// One row of the table: how a list is written, what is changed in it, how it is then opened and
// which message must come back. Where written and field differ, that mismatch is itself the
// damage.
struct Damage {
  const char* name;
  RecordOption written;  // the option the list was written with
  RecordOption field;    // the option it is opened with
  // The count picks the layout, as a full block takes 128 docs: 300 gives two full blocks and a
  // tail of 44, 256 gives two full blocks and no tail docs, and 20 gives a tail alone.
  std::size_t n;
  // A cut in the tail frequencies is noticed only when they are decoded, so the row that makes one
  // sets this to true.
  bool want_freqs;
  // Changes the field's bytes or the term's record.
  std::function<void(std::vector<std::uint8_t>& field, std::size_t term_start, TermInfo& info)> damage;
  std::string message;
};

// Gives the place of a block's skip entry within the whole field. The offset is worked out on the
// term's own bytes, so term_start is taken off first and added back at the end. Callers then add
// the byte within the entry: 4 for the doc width, 5 for the term frequency width.
std::size_t entry_at(const std::vector<std::uint8_t>& field, std::size_t term_start, RecordOption option,
                     std::size_t block) {
  const std::vector<std::uint8_t> term(field.begin() + static_cast<std::ptrdiff_t>(term_start), field.end());
  return term_start + kit::skip_entry_offset(term, option, block);
}

const RecordOption kBasic = RecordOption::Basic;
const RecordOption kFreqs = RecordOption::WithFreqs;
const RecordOption kPositions = RecordOption::WithFreqsAndPositions;

TEST(PostingsOpenChecks, DamagedListsAreRefused) {
  // Two rows rest on block arithmetic. A doc_freq of 384 calls for 384 / 128 = 3 skip entries
  // where 300 docs left 2. A doc width of 31 makes one block 128 * 31 / 8 = 496 bytes long, more
  // than the list has left.
  const Damage cases[] = {
      {"range past the field", kBasic, kBasic, 300, false,
       [](auto& field, auto, TermInfo& info) { info.postings_bytes.end = field.size() + 1; },
       "Postings range lies outside the field's postings"},
      {"range ends before it starts", kBasic, kBasic, 10, false,
       [](auto&, auto, TermInfo& info) { info.postings_bytes.end = info.postings_bytes.start - 1; },
       "Postings range lies outside the field's postings"},
      {"skip length cut", kBasic, kBasic, 300, false,
       [](auto& field, std::size_t start, TermInfo& info) {
         // A set high bit marks the last byte of a VInt. Clearing it asks for another byte, and
         // the range now ends before one.
         field[start] &= 0x7F;  // the length's only byte no longer ends it
         info.postings_bytes.end = start + 1;
       },
       "Reach end of buffer while reading VInt"},
      {"skip length beyond the bytes", kBasic, kBasic, 300, false,
       [](auto& field, std::size_t start, TermInfo& info) {
         // The length now claims 100 bytes of skip data, but the range holds 50 in total, one of
         // them the length itself.
         field[start] = 0x80 | 100;
         info.postings_bytes.end = start + 50;
       },
       "Skip length runs past the end of the postings"},
      {"entries of 8 bytes read as 12", kFreqs, kPositions, 300, false, [](auto&, auto, TermInfo&) {},
       "Skip entries do not match the record option"},
      {"entries of 12 bytes read as 8", kPositions, kFreqs, 300, false, [](auto&, auto, TermInfo&) {},
       "Skip entries do not match the record option"},
      {"entries of 8 bytes for a docs-only field", kFreqs, kBasic, 300, false, [](auto&, auto, TermInfo&) {},
       "Skip entries do not match the record option"},
      {"one entry fewer than full blocks", kBasic, kBasic, 300, false,
       [](auto&, auto, TermInfo& info) { info.doc_freq = 384; },
       "Skip entries do not match the record option"},
      {"term frequency width 33", kFreqs, kFreqs, 300, false,
       [](auto& field, std::size_t start, TermInfo&) { field[entry_at(field, start, kFreqs, 1) + 5] = 33; },
       "Term frequency width above 32 in a skip entry"},
      {"doc width beyond the data", kBasic, kBasic, 300, false,
       [](auto& field, std::size_t start, TermInfo&) { field[entry_at(field, start, kBasic, 1) + 4] = 31; },
       "Postings block runs past the end of the postings"},
      {"last full block cut", kBasic, kBasic, 256, false,
       [](auto&, auto, TermInfo& info) { info.postings_bytes.end -= 1; },
       "Postings block runs past the end of the postings"},
      {"tail gap cut", kBasic, kBasic, 130, false,
       [](auto& field, auto, TermInfo& info) { field[info.postings_bytes.end - 1] &= 0x7F; },
       "Reach end of buffer while reading VInt"},
      {"tail gap above 32 bits", kBasic, kBasic, 1, false,
       [](auto& field, std::size_t start, TermInfo& info) {
         // One doc means no skip length, so the tail starts right here. Each byte carries 7 bits,
         // lowest first: the fifth holds 0x10 shifted by 28, which is 2^32, one above the largest
         // 32-bit value.
         field.insert(field.begin() + static_cast<std::ptrdiff_t>(start), {0, 0, 0, 0, 0x90});  // 2^32
         info.postings_bytes.end = start + 5;
       },
       "Postings tail value does not fit in 32 bits"},
      {"more tail docs than gaps", kBasic, kBasic, 20, false, [](auto&, auto, TermInfo& info) { info.doc_freq = 21; },
       "Reach end of buffer while reading VInt"},
      {"decoded tail frequency cut", kFreqs, kFreqs, 20, true,
       [](auto&, auto, TermInfo& info) { info.postings_bytes.end -= 1; }, "Reach end of buffer while reading VInt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is written afresh for each row, so damage from one row cannot reach the next.
    auto written = testing::write_term({make_docs(c.n, 3, 5), {}, {}}, c.written);
    TermInfo info = written.info;
    // The damage works on the copied info and on the bytes in place, so it has to run before the
    // slice is taken for opening.
    c.damage(written.field_bytes, static_cast<std::size_t>(info.postings_bytes.start), info);
    const auto postings = open_block_postings(testing::slice_of(written.field_bytes), c.field, info, c.want_freqs);
    // A list that opens has no error to inspect, so this stops the whole test, including the rows
    // that follow.
    ASSERT_FALSE(postings.has_value());
    EXPECT_EQ(postings.error().kind(), IoErrorKind::InvalidData);
    EXPECT_EQ(postings.error().message(), c.message);
  }
}

// A file whose reads fail: the read error comes back as it is.
class UnreadableFile final : public FileHandle {
 public:
  // Long enough to contain the term's range of 10 to 400, so the range check passes and the
  // failure comes from the read itself.
  std::size_t len() const override { return 1000; }
  std::string fmt() const override { return "UnreadableFile"; }
  IoResult<OwnedBytes> read_bytes(std::size_t, std::size_t) const override {
    return io_failure(IoError::unexpected_eof("disk went away"));
  }
  // The deferred read goes through read_bytes and so fails in the same way. It captures this, so
  // the handle must outlive it.
  DeferredRead read_bytes_async(std::size_t from, std::size_t to) const override {
    return DeferredRead([this, from, to] { return read_bytes(from, to); });
  }
};

TEST(PostingsOpenChecks, ReadErrorsPassThrough) {
  const FileSlice field(std::make_shared<const UnreadableFile>());
  const TermInfo info{300, {10, 400}, {}};
  const auto postings = open_block_postings(field, kBasic, info, false);
  ASSERT_FALSE(postings.has_value());
  // The kind stays UnexpectedEof and is not turned into the InvalidData used for damaged lists.
  EXPECT_EQ(postings.error().kind(), IoErrorKind::UnexpectedEof);
  EXPECT_EQ(postings.error().message(), "disk went away");
}

// Frequencies that are stepped over are never read, so a cut in them does not matter.
TEST(PostingsOpenChecks, SkippedTailFrequenciesAreNotRead) {
  // The same list and the same cut as the last row of the damage table, which is refused there
  // because frequencies are wanted. With 20 docs there is just a tail, whose last byte belongs to
  // a frequency.
  auto written = testing::write_term({make_docs(20, 3, 5), {}, {}}, kFreqs);
  written.info.postings_bytes.end -= 1;
  auto postings = open_block_postings(testing::slice_of(written.field_bytes), kFreqs, written.info, false);
  ASSERT_TRUE(postings.has_value());
  EXPECT_EQ(testing::walk_blocks(*postings).docs, make_docs(20, 3, 5));
}

// Docs that the skip entries do not agree with: a seek still never gives a doc below its target.
TEST(PostingsOpenChecks, SeekNeverReturnsADocBelowItsTarget) {
  // Docs run 0, 3, 6 up to 1197: three full blocks and a tail of 16.
  const auto docs = make_docs(400, 0, 3);
  auto written = testing::write_term({docs, {}, {}}, kBasic, kit::StrictBlocks::Never);
  // Block 0 claims to end at 1000, but its docs end at 381; block 1 claims 1001 and its docs
  // continue from 1000.
  const std::size_t start = written.info.postings_bytes.start;
  // The last doc is stored low byte first, so E8 03 reads as 0x3E8 = 1000 and E9 03 as 1001. The
  // two higher bytes are already zero because the true last docs, 381 and 765, are small.
  for (std::size_t block = 0; block < 2; ++block) {
    const std::size_t at = entry_at(written.field_bytes, start, kBasic, block);
    written.field_bytes[at] = static_cast<std::uint8_t>(0xE8 + block);
    written.field_bytes[at + 1] = 0x03;
  }
  auto postings = open_block_postings(testing::slice_of(written.field_bytes), kBasic, written.info, false);
  // Opening does not compare the claimed last docs with the decoded ones, so the seek has to cope
  // with the disagreement.
  ASSERT_TRUE(postings.has_value());
  EXPECT_EQ(postings->docs[seek_block_postings(*postings, 100)], 102u);
  // Targets rise because the same postings move forward. 500 and 900 lie under block 0's claim of
  // 1000 but above its real last doc, 381. 1150 is just past the third block's last doc, 1149, and
  // 1300 and 1600 lie beyond the final doc, where a TERMINATED slot satisfies the check.
  for (const std::uint32_t target : {500u, 900u, 1150u, 1300u, 1600u}) {
    const std::size_t slot = seek_block_postings(*postings, target);
    // The slot must be checked first, as it indexes docs on the next line.
    ASSERT_LT(slot, kBlockDocs);
    EXPECT_GE(postings->docs[slot], target);
  }
}

}  // namespace
}  // namespace orvalin
