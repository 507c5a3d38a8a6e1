// Every file the storage kit writes, cut at every length and with every byte flipped: opening
// it gives a result or an error, never a crash or a broken invariant.
#include <gtest/gtest.h>

#include "engine/storage/composite_file.h"
#include "engine/storage/invariant.h"
#include "engine/storage/managed_directory.h"
#include "tools/engine_kit/storage/index_file_kit.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin {
namespace {

using kit::ByteVector;

// Opens a footer-bearing composite file the way a segment reader does and reads every part.
bool open_segment_file(const ByteVector& file) {
  kit::RamDirectory ram;
  ram.put("seg.term", file);
  auto managed = open_managed_directory(ram.box_clone());
  if (!managed) return false;
  auto body = managed->open_read("seg.term");
  if (!body) return false;
  auto composite = open_composite_file(*body);
  if (!composite) return false;
  for (std::uint32_t field = 0; field < 4; ++field) {
    if (auto part = composite->open_composite_field(field)) {
      if (!part->read_bytes()) return false;
    }
  }
  return true;
}

bool open_managed_list(const ByteVector& list) {
  kit::RamDirectory ram;
  ram.put(".managed.json", list);
  return open_managed_directory(ram.box_clone()).has_value();
}

template <class Open>
void sweep(const ByteVector& file, Open open, bool every_cut_fails) {
  ASSERT_TRUE(open(file));
  for (std::size_t length = 0; length < file.size(); ++length) {
    const ByteVector cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    bool opened = false;
    ASSERT_NO_THROW(opened = open(cut)) << "cut at " << length;
    if (every_cut_fails) {
      EXPECT_FALSE(opened) << "cut at " << length;
    }
  }
  for (std::size_t at = 0; at < file.size(); ++at) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      ByteVector damaged = file;
      damaged[at] ^= flip;
      ASSERT_NO_THROW((void)open(damaged)) << "byte " << at << " ^ " << int{flip};
    }
  }
}

TEST(CorruptionSweepTest, SegmentFilesWithFootersAndCompositeTables) {
  kit::CompositeBuilder builder;
  builder.add_pattern_part(0, 0, 3);
  builder.add_pattern_part(1, 0, 200);  // a start delta of two VInt bytes
  builder.add_pattern_part(2, 1, 1);
  builder.add_pattern_part(3, 0, 0);
  sweep(kit::with_footer(builder.finish()), open_segment_file, true);
}

TEST(CorruptionSweepTest, EmptyCompositeWithFooter) {
  sweep(kit::with_footer(kit::CompositeBuilder().finish()), open_segment_file, true);
}

TEST(CorruptionSweepTest, ManagedLists) {
  const std::string list = "[\"a.idx\",\"b \\\"q\\\".term\",\"\\u00e9\"]\n";
  sweep(ByteVector(list.begin(), list.end()), open_managed_list, false);
}

}  // namespace
}  // namespace orvalin
