/*
 * Drives the write path with a scripted in-memory sink. write_all has to carry on after short and
 * interrupted writes, the footer writer may count only what the sink took, and the buffered handle
 * has to keep byte order. Each sink appends to a vector that the test owns, so the vector must
 * outlive the sink, and its contents show what really got through.
 */
#include "engine/storage/byte_sink.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/storage/footer.h"
#include "engine/storage/invariant.h"
#include "tools/engine_kit/storage/index_file_kit.h"

namespace orvalin {
namespace {

using kit::ByteVector;

// A sink that accepts what its script says, one entry per write: a byte count (capped at
// what was offered) or an error; past the script it accepts everything.
class ScriptedSink final : public ByteSink {
 public:
  ScriptedSink(ByteVector& out, std::deque<IoResult<std::size_t>> script) : out_(out), script_(std::move(script)) {}
  IoResult<std::size_t> write(ByteRun bytes) override {
    std::size_t accepted = bytes.size();
    if (!script_.empty()) {
      // The entry is removed before it is looked at, so an error is used up as well; a caller that
      // retries after Interrupted then meets the next entry instead of the same error again.
      auto next = std::move(script_.front());
      script_.pop_front();
      if (!next) return next;
      accepted = std::min(*next, bytes.size());
    }
    out_.insert(out_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(accepted));
    return accepted;
  }
  IoResult<void> flush() override { return {}; }
  IoResult<void> finish() override { return {}; }

 private:
  ByteVector& out_;
  std::deque<IoResult<std::size_t>> script_;
};

TEST(ByteSinkTest, WriteAllResumesShortAndInterruptedWritesAndRefusesZero) {
  ByteVector out;
  std::deque<IoResult<std::size_t>> script;
  // With five bytes offered, the sink takes 1 and 2, then reports an interruption, then takes 3.
  // The script is now empty, so 4 and 5 go in one write.
  script.push_back(2);
  script.push_back(io_failure(IoError::from_kind(IoErrorKind::Interrupted)));
  script.push_back(1);
  ScriptedSink sink(out, std::move(script));
  ASSERT_TRUE(sink.write_all(ByteVector{1, 2, 3, 4, 5}).has_value());
  EXPECT_EQ(out, (ByteVector{1, 2, 3, 4, 5}));

  std::deque<IoResult<std::size_t>> stuck;
  // Accepting zero bytes of a non-empty run makes no progress, so write_all must stop with
  // WriteZero rather than loop.
  stuck.push_back(0);
  ScriptedSink full(out, std::move(stuck));
  const auto written = full.write_all(ByteVector{9});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), IoErrorKind::WriteZero);
  EXPECT_EQ(written.error().message(), "failed to write whole buffer");
}

TEST(ByteSinkTest, TheFooterChecksumsOnlyAcceptedBytes) {
  ByteVector out;
  std::deque<IoResult<std::size_t>> script;
  // Of "ab" only 'a' is taken, and the failed 'x' adds nothing. After "bc" the accepted bytes are
  // "abc", and the footer has to match a checksum over those three.
  script.push_back(1);
  script.push_back(io_failure(IoError::from_kind(IoErrorKind::Other)));
  FooterWriter writer(std::make_unique<ScriptedSink>(out, std::move(script)));
  EXPECT_EQ(writer.write(ByteVector{'a', 'b'}).value(), 1u);
  EXPECT_FALSE(writer.write(ByteVector{'x'}).has_value());
  ASSERT_TRUE(writer.write_all(ByteVector{'b', 'c'}).has_value());
  ASSERT_TRUE(writer.finish().has_value());
  EXPECT_EQ(out, kit::with_footer(ByteVector{'a', 'b', 'c'}));
  EXPECT_THROW((void)writer.finish(), InvariantViolation);
}

TEST(ByteSinkTest, BufferedWritesReachTheSinkInOrder) {
  ByteVector out;
  // With a capacity of 4, the first two bytes stay in the buffer and the sink sees nothing. Three
  // more would make 5, and the last run of 5 is by itself larger than the buffer, so both overflow
  // paths must keep the order.
  WriteHandle handle(std::make_unique<ScriptedSink>(out, std::deque<IoResult<std::size_t>>{}), 4);
  ASSERT_TRUE(handle.write_all(ByteVector{1, 2}).has_value());
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(handle.write_all(ByteVector{3, 4, 5}).has_value());
  ASSERT_TRUE(handle.write_all(ByteVector{6, 7, 8, 9, 10}).has_value());
  ASSERT_TRUE(handle.finish().has_value());
  EXPECT_EQ(out, (ByteVector{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  WriteHandle pending(std::make_unique<ScriptedSink>(out, std::deque<IoResult<std::size_t>>{}));
  // This byte is still buffered, and handing the sink back now would lose it, so into_sink throws.
  ASSERT_TRUE(pending.write_all(ByteVector{1}).has_value());
  EXPECT_THROW((void)std::move(pending).into_sink(), InvariantViolation);
}

}  // namespace
}  // namespace orvalin
