// Damaged "meta.json" files: every cut and many byte changes of kit-written files must give an
// error value or a sound result, never a crash (the sanitizers watch the reads).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/schema/index_meta.h"
#include "tools/engine_kit/schema/meta_json_builder.h"

namespace orvalin {
namespace {

std::vector<std::string> kit_files() {
  kit::MetaJsonBuilder builder;
  // The two segments differ in their last value, one with a deletes record and one with none, so
  // both shapes of a segment lie under the sweeps.
  builder.add_segment({"00112233445566778899aabbccddeeff", 10, kit::MetaSegment::Deletes{1, 3}})
      .add_segment({"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", 5, std::nullopt})
      .add_field("body", "text", kit::kIndexedTextOptions)
      .add_field("fact_id", "u64", kit::kFastU64Options)
      .add_field("when", "date", R"({"indexed": true, "fieldnorms": false, "stored": false, "precision": {"micro)"
                                 R"(seconds": null}})")
      .add_field("ip", "ip_addr", R"([true, false, true, false])")
      .add_field("attrs", "json_object", R"({"stored": false, "fast": {"with_tokenizer": "raw"}, "indexing": null})")
      .settings({"lz4", true, 8192})
      .opstamp(9)
      .payload("p\u00e9");
  // One builder writes the same meta in two JSON layouts, so each sweep runs once over objects and
  // once over arrays.
  return {builder.object_form(), builder.array_form()};
}

bool only_whitespace(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

TEST(MetaFileDamage, EveryCutFailsUnlessOnlyWhitespaceWasLost) {
  for (const std::string& file : kit_files()) {
    auto inventory = SegmentMetaInventory::create();
    // The undamaged file has to load first, or the failures below would prove nothing. The meta is
    // a temporary and is gone before the first cut.
    ASSERT_TRUE(load_index_meta(std::vector<std::uint8_t>(file.begin(), file.end()), *inventory));
    for (std::size_t length = 0; length < file.size(); ++length) {
      const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
      auto meta = load_index_meta(cut, *inventory);
      // At least one byte is missing here, because length stays below the file size. The
      // comparison works both ways: losing only trailing whitespace must still load, and losing
      // anything else must fail.
      EXPECT_EQ(meta.has_value(), only_whitespace(std::string_view(file).substr(length))) << length;
      if (!meta) {
        EXPECT_EQ(meta.error().kind(), EngineError::Kind::DataCorruption);
      }
    }
    EXPECT_EQ(inventory->live_count(), 0u);  // every handle of a success was dropped again
  }
}

TEST(MetaFileDamage, ChangedBytesGiveErrorsOrSoundMetas) {
  // Mostly JSON punctuation, with a digit, a minus sign, a zero byte and two bytes that cannot
  // start a UTF-8 character. The 13 values make 13 loads for each file position.
  const std::uint8_t replacements[] = {0x00, '"', '[', '{', '}', ']', ',', ':', '\\', '9', '-', 0x80, 0xFF};
  for (const std::string& file : kit_files()) {
    auto inventory = SegmentMetaInventory::create();
    for (std::size_t at = 0; at < file.size(); ++at) {
      for (std::uint8_t replacement : replacements) {
        std::vector<std::uint8_t> damaged(file.begin(), file.end());
        damaged[at] = replacement;
        auto meta = load_index_meta(damaged, *inventory);
        // Success is allowed, since a change inside a string or number can leave valid JSON and a
        // replacement can equal the byte it replaces.
        if (meta) {
          ASSERT_NE(meta->schema, nullptr);
          // The inventory is shared by all rounds. The counts agree only because each round's meta
          // is destroyed before the next load.
          EXPECT_EQ(meta->segments.size(), inventory->live_count());
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvalin
