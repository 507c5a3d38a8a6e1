/*
 * Checks the two layers through which files are read: OwnedBytes, a view that keeps its buffer
 * alive, and FileSlice, a range over a file handle that yields bytes only when read. Cuts on
 * either layer share the underlying owner or handle and count from the start of the current view.
 * A range outside the view breaks an invariant and throws, while a deferred read makes that check
 * only when it runs.
 */
#include "engine/storage/file_slice.h"

#include <gtest/gtest.h>

#include <numeric>

#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

// Each byte equals its own offset, so an expected value shows directly where a view starts. This
// holds for up to 256 bytes; beyond that the values wrap to 0.
OwnedBytes counting_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return OwnedBytes::from_vector(std::move(bytes));
}

std::vector<std::uint8_t> contents(const IoResult<OwnedBytes>& bytes) {
  EXPECT_TRUE(bytes.has_value());
  return {bytes->as_slice().begin(), bytes->as_slice().end()};
}

// Returns the violation's text, or "no failure" when the action ends normally, so a missing throw
// shows up as a text mismatch. Other exception types pass through.
std::string invariant_text(const auto& action) {
  try {
    action();
  } catch (const InvariantViolation& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(OwnedBytesTest, SplitsAndSubRangesShareTheOwnerWithoutCopying) {
  auto bytes = counting_bytes(20);
  const auto owner = bytes.owner();
  auto [first, rest] = bytes.split(5);
  // Equal addresses prove that the split made new views and not copies.
  EXPECT_EQ(first.data(), bytes.data());
  EXPECT_EQ(rest.data(), bytes.data() + 5);
  EXPECT_EQ(rest.len(), 15u);
  EXPECT_EQ(rest.owner(), owner);

  // advance hands back the front and moves the view itself forward: rest covered 5..20, so front
  // is 5..8 and rest now starts at 8.
  auto front = rest.advance(3);
  EXPECT_EQ(front.as_slice()[0], 5);
  EXPECT_EQ(rest.as_slice()[0], 8);
  EXPECT_EQ(bytes.read_owned_bytes_range(10, 12).as_slice()[1], 11);

  EXPECT_EQ(invariant_text([&] { (void)bytes.split(21); }), "mid > len");
  // After the advance rest has 12 bytes left, so 13 is one too many.
  EXPECT_EQ(invariant_text([&] { (void)rest.advance(13); }), "mid > len");
}

TEST(OwnedBytesTest, DebugTextListsAtMostTenBytes) {
  EXPECT_EQ(OwnedBytes::from_vector({1, 2, 3}).fmt(), "OwnedBytes([1, 2, 3], len=3)");
  EXPECT_EQ(counting_bytes(20).fmt(), "OwnedBytes([0, 1, 2, 3, 4, 5, 6, 7, 8, 9], len=20)");
  EXPECT_EQ(OwnedBytes::empty().fmt(), "OwnedBytes([], len=0)");
  // Even an empty buffer has a non-null data pointer.
  EXPECT_NE(OwnedBytes::empty().data(), nullptr);
}

TEST(OwnedBytesTest, TheLastBufferReleasesTheOwner) {
  std::weak_ptr<const BytesOwner> watch;
  {
    auto bytes = counting_bytes(8);
    watch = bytes.owner();
    auto tail = bytes.slice_from(4);
    // Replacing bytes drops its hold on the buffer, and the tail alone must keep it alive.
    bytes = OwnedBytes::empty();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(tail.as_slice()[0], 4);
  }
  EXPECT_TRUE(watch.expired());
}

TEST(FileSliceTest, CutsAreRelativeToTheSliceAndShareTheHandle) {
  const FileSlice file(counting_bytes(100));
  const auto slice = file.slice(10, 20);
  // The debug text shows the whole handle with the range beside it, which is why the bytes listed
  // start at 0 and not at 10.
  EXPECT_EQ(slice.fmt(), "FileSlice(OwnedBytes([0, 1, 2, 3, 4, 5, 6, 7, 8, 9], len=100), 10..20)");
  EXPECT_EQ(contents(slice.read_file_slice_range(0, 10)), contents(file.read_file_slice_range(10, 20)));

  // Offsets add up: 5..8 within 10..20 is 15..18 of the file.
  const auto inner = slice.slice(5, 8);
  EXPECT_EQ(inner.start(), 15u);
  EXPECT_EQ(inner.end(), 18u);
  EXPECT_EQ(inner.handle(), file.handle());
  EXPECT_EQ(contents(inner.read_bytes()), (std::vector<std::uint8_t>{15, 16, 17}));

  EXPECT_EQ(slice.slice_from_end(3).start(), 17u);
  EXPECT_TRUE(slice.slice_to(0).is_empty());
  EXPECT_TRUE(slice.slice_from(slice.len()).is_empty());
  // The split runs on a temporary copy, so slice can be used again below. Cutting at the full
  // length is allowed and leaves an empty second half.
  auto [whole, nothing] = FileSlice(slice).split_file_slice(slice.len());
  EXPECT_EQ(whole.len(), 10u);
  EXPECT_TRUE(nothing.is_empty());
  auto [body, footer] = FileSlice(slice).split_from_end(4);
  EXPECT_EQ(body.end(), 16u);
  EXPECT_EQ(footer.start(), 16u);
}

TEST(FileSliceTest, RangesOutsideTheSliceAreRefused) {
  const auto slice = FileSlice(counting_bytes(100)).slice(10, 20);
  EXPECT_EQ(invariant_text([&] { (void)slice.read_file_slice_range(0, 11); }),
            "end of requested range exceeds the fileslice length (11 > 10)");
  EXPECT_EQ(invariant_text([&] { (void)slice.slice(11, std::nullopt); }), "assertion failed: start <= orig_range.end");
  EXPECT_EQ(invariant_text([&] { (void)slice.slice(5, 4); }), "assertion failed: end >= start");
  EXPECT_EQ(invariant_text([&] { (void)slice.slice(0, 11); }), "assertion failed: end <= orig_range.end");
  // Adding SIZE_MAX to the slice's start of 10 would wrap around to 9 and look valid, so the bound
  // has to be tested in a way that survives such values.
  EXPECT_EQ(invariant_text([&] { (void)slice.slice(SIZE_MAX, SIZE_MAX); }), "assertion failed: start <= orig_range.end");
  // Taking 11 from the end of 10 bytes would need a start below zero; it is caught by the check on
  // the start.
  EXPECT_EQ(invariant_text([&] { (void)slice.slice_from_end(11); }), "assertion failed: start <= orig_range.end");
}

TEST(FileSliceTest, EmptySliceReadsNothing) {
  const auto slice = empty_file_slice();
  EXPECT_EQ(slice.len(), 0u);
  EXPECT_TRUE(slice.is_empty());
  EXPECT_EQ(slice.read_bytes()->len(), 0u);
}

TEST(FileSliceTest, DeferredReadsCheckWhenTheyRunAndRunOnce) {
  const auto slice = FileSlice(counting_bytes(100)).slice(10, 20);
  // Creating the read does no work yet. wait runs it and gives the result once; a second wait
  // throws.
  auto read = slice.read_bytes_async(2, 4);
  EXPECT_EQ(read.state(), DeferredRead::State::NotStarted);
  EXPECT_EQ(contents(read.wait()), (std::vector<std::uint8_t>{12, 13}));
  EXPECT_EQ(read.state(), DeferredRead::State::Done);
  EXPECT_THROW((void)read.wait(), InvariantViolation);

  // The range is too long, yet creating the read succeeds. The failure comes from wait and leaves
  // the read Broken instead of Done.
  auto too_far = slice.read_bytes_async(0, 11);
  EXPECT_EQ(invariant_text([&] { (void)too_far.wait(); }), "`to` exceeds the fileslice length");
  EXPECT_EQ(too_far.state(), DeferredRead::State::Broken);
}

TEST(FileSliceTest, ASliceServesAsAHandleOneLevelDeep) {
  // The body covers 5..45 of the bytes and acts as a file of its own, so 1..3 on top of it reads
  // bytes 6 and 7.
  const auto body = std::make_shared<const FileSlice>(FileSlice(counting_bytes(50)).slice(5, 45));
  const FileSlice over_body(body);
  EXPECT_EQ(over_body.len(), 40u);
  EXPECT_EQ(contents(over_body.slice(1, 3).read_bytes()), (std::vector<std::uint8_t>{6, 7}));
}

}  // namespace
}  // namespace orvalin
