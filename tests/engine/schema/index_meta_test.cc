/*
 * Loads index meta files from text and from a directory, then checks the settings, schema and
 * segments that come out or the exact wording of the failure. Valid files come mostly from a
 * builder that can write the same content as an object or as an array, while faulty ones are
 * written out by hand. Loading registers each segment in an inventory that counts the handles
 * still alive, so many tests also compare that count. The later tests use the inventory without a
 * file, through copies, releases and several threads, and the last one covers the text forms of
 * segment ids.
 */
#include "engine/schema/index_meta.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/storage/managed_directory.h"
#include "tools/engine_kit/schema/meta_json_builder.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin {
namespace {

using kit::MetaJsonBuilder;
using kit::MetaSegment;

// The bytes are exactly those of the view, with no terminating zero, so an empty text gives an
// empty vector.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The two ids are spelled differently on purpose: the first is already in the plain lower-case
// form that is printed back, the second has hyphens and capitals and must be normalised before it
// can appear in a file name.
constexpr const char* kIdA = "00112233445566778899aabbccddeeff";
constexpr const char* kIdB = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// The settings here all differ from the defaults (lz4, true, 16384), so a loader that ignored them
// would be noticed. One segment has no deletes and the other has 2 at opstamp 41, and the quotes
// in the payload force escaping in the written JSON.
MetaJsonBuilder sample_meta() {
  MetaJsonBuilder builder;
  builder.add_segment({kIdA, 120, std::nullopt})
      .add_segment({kIdB, 7, MetaSegment::Deletes{2, 41}})
      .add_field("body", "text", kit::kIndexedTextOptions)
      .add_field("fact_id", "u64", kit::kFastU64Options)
      .settings({"none", false, 4096})
      .opstamp(42)
      .payload("commit \"one\"");
  return builder;
}

// The comment of the failure to read a meta file, or "(accepted)".
std::string comment_of(std::string_view text) {
  // Loading needs somewhere to register segments even when only the failure matters. A new
  // inventory for each call keeps the cases independent.
  auto inventory = SegmentMetaInventory::create();
  auto meta = load_index_meta(bytes_of(text), *inventory);
  if (meta) return "(accepted)";
  // Errors of another kind fall back to their full message, so an unexpected failure shows up in
  // the test output instead of being hidden.
  const auto* corruption = meta.error().get_if<DataCorruption>();
  return corruption ? corruption->comment : meta.error().message();
}

TEST(IndexMeta, ReadsObjectAndArrayFormsAlike) {
  const MetaJsonBuilder builder = sample_meta();
  for (const std::string& text : {builder.object_form(), builder.array_form()}) {
    // Created inside the loop, so the count of 2 at the end belongs to this form alone.
    auto inventory = SegmentMetaInventory::create();
    auto meta = load_index_meta(bytes_of(text), *inventory);
    ASSERT_TRUE(meta) << meta.error().message() << "\n" << text;
    EXPECT_EQ(meta->index_settings, (IndexSettings{DocStoreCompressor::Uncompressed, false, 4096}));
    EXPECT_EQ(meta->opstamp, 42u);
    EXPECT_EQ(meta->payload, "commit \"one\"");
    ASSERT_EQ(meta->schema->num_fields(), 2u);
    // Field numbers follow the order in the schema: "body" is 0 and "fact_id" is 1.
    EXPECT_EQ(*meta->schema->get_field("fact_id"), 1u);
    ASSERT_EQ(meta->segments.size(), 2u);
    EXPECT_EQ(meta->segments[0].segment_id().uuid_string(), kIdA);
    EXPECT_EQ(meta->segments[0].max_doc(), 120u);
    EXPECT_FALSE(meta->segments[0].deletes());
    EXPECT_EQ(meta->segments[1].deletes(), (DeleteMeta{2, 41}));
    EXPECT_EQ(inventory->live_count(), 2u);
  }
}

TEST(IndexMeta, ReadsThroughTheDirectory) {
  auto ram = std::make_unique<kit::RamDirectory>();
  // Ownership of the directory moves away on the next line, but the object stays where it is. This
  // reference lets the test add a file later, for as long as the managed directory lives.
  const kit::RamDirectory& files = *ram;
  auto managed = open_managed_directory(std::move(ram));
  ASSERT_TRUE(managed) << managed.error().message();
  auto inventory = SegmentMetaInventory::create();

  // This read must come before the file is stored. It shows that an absent file is reported as a
  // failure to open, not as corrupted data.
  auto missing = read_index_meta(*managed, *inventory);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), EngineError::Kind::OpenReadError);
  EXPECT_EQ(missing.error().message(), "Failed to open file for read: 'FileDoesNotExist(\"meta.json\")'");

  // No footer is expected on meta.json.
  files.put_text("meta.json", sample_meta().object_form());
  auto meta = read_index_meta(*managed, *inventory);
  ASSERT_TRUE(meta) << meta.error().message();
  EXPECT_EQ(meta->segments.size(), 2u);
  EXPECT_EQ(inventory->live_count(), 2u);
  // A second read registers its own handles beside the first ones.
  auto again = read_index_meta(*managed, *inventory);
  ASSERT_TRUE(again);
  // The first result is still alive, so its 2 handles and the 2 new ones add up to 4, even though
  // both reads describe the same segments.
  EXPECT_EQ(inventory->live_count(), 4u);
}

TEST(IndexMeta, SettingsTakeTheirDefaults) {
  // Three ways of saying nothing about the settings: no key, an empty object, and an object with
  // only an unknown key. Each non-empty piece brings its own trailing comma so that the joined
  // text stays valid JSON.
  for (const char* settings : {"", R"("index_settings": {},)", R"("index_settings": {"unknown": [1]},)"}) {
    const std::string text = std::string("{") + settings + R"("segments": [], "schema": [], "opstamp": 0})";
    auto inventory = SegmentMetaInventory::create();
    auto meta = load_index_meta(bytes_of(text), *inventory);
    ASSERT_TRUE(meta) << text;
    EXPECT_EQ(meta->index_settings, (IndexSettings{DocStoreCompressor::Lz4, true, 16384}));
    EXPECT_TRUE(meta->segments.empty());
    EXPECT_FALSE(meta->payload);
    EXPECT_EQ(inventory->live_count(), 0u);
  }
  // An array of settings may stop early.
  auto inventory = SegmentMetaInventory::create();
  // The outer array holds segments, settings, schema, opstamp and payload in that order. The inner
  // ["none"] sets only the compressor, and the remaining two settings take their defaults.
  auto meta = load_index_meta(bytes_of(R"([[], ["none"], [], 1, null])"), *inventory);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->index_settings, (IndexSettings{DocStoreCompressor::Uncompressed, true, 16384}));
}

TEST(IndexMeta, SegmentFileNamesUseTheLowerCaseDigits) {
  auto inventory = SegmentMetaInventory::create();
  const std::string text = sample_meta().object_form();
  auto meta = load_index_meta(bytes_of(text), *inventory);
  ASSERT_TRUE(meta);
  const SegmentMeta& a = meta->segments[0];
  const SegmentMeta& b = meta->segments[1];
  // The second id without hyphens and in lower case, as file names must show it whatever spelling
  // the meta file used.
  const std::string digits_b = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
  EXPECT_EQ(segment_file_name(a, SegmentFileKind::Postings), std::string(kIdA) + ".idx");
  // A segment without deletes still has a name for its delete file, with 0 in place of the
  // opstamp.
  EXPECT_EQ(segment_file_name(a, SegmentFileKind::Delete), std::string(kIdA) + ".0.del");
  EXPECT_EQ(segment_file_name(b, SegmentFileKind::Positions), digits_b + ".pos");
  EXPECT_EQ(segment_file_name(b, SegmentFileKind::FastFields), digits_b + ".fast");
  EXPECT_EQ(segment_file_name(b, SegmentFileKind::FieldNorms), digits_b + ".fieldnorm");
  EXPECT_EQ(segment_file_name(b, SegmentFileKind::Terms), digits_b + ".term");
  EXPECT_EQ(segment_file_name(b, SegmentFileKind::Store), digits_b + ".store");
  // The number in the name is the opstamp of the deletes, 41, and not the count of deleted
  // documents, 2.
  EXPECT_EQ(segment_file_name(b, SegmentFileKind::Delete), digits_b + ".41.del");
  // The short form is the first eight digits, taken after normalising.
  EXPECT_EQ(b.segment_id().short_form(), "0f1e2d3c");
  EXPECT_EQ(b.segment_id().debug(), "Seg(\"0f1e2d3c\")");
}

TEST(IndexMeta, RefusesMalformedFilesNamingTheFault) {
  // The keys a valid file needs apart from segments. The helpers below put one segment or one
  // compressor name in front of it, so a failure can only come from that part.
  const std::string base = R"("schema": [], "opstamp": 1)";
  auto with_segment = [&](std::string segment) { return R"({"segments": [)" + segment + "], " + base + "}"; };
  auto with_compression = [&](std::string name) {
    return R"({"segments": [], "index_settings": {"docstore_compression": ")" + name + "\"}, " + base + "}";
  };
  // The reader recognises zstd, with or without parameters, and refuses it with a message of its
  // own, whereas a misspelling such as "zst" is an unknown variant. Names are matched exactly: a
  // trailing space or capitals are enough for refusal.
  const std::string zstd = "unsupported variant `zstd`, please enable Orvalin's `zstd-compression` feature";
  // Short arrays report the position of the first required element they lack: [[]] gives 2,
  // because the settings at position 1 may be left out but the schema may not. The payload is
  // required in the array form though optional in the object. A max_doc of 4294967295 is the
  // largest u32 and is accepted, one more is refused. Nesting counts the outer object too: 126
  // brackets make 127 levels and pass, 127 make 128 and hit the limit, even under an unknown key.
  const std::pair<std::string, std::string> cases[] = {
      {"", "end of input while a value was expected"},
      {"[]", "invalid length 0, expected struct UntrackedIndexMeta with 5 elements"},
      {"[[]]", "invalid length 2, expected struct UntrackedIndexMeta with 5 elements"},
      {R"([[], {}, [], 0])", "invalid length 4, expected struct UntrackedIndexMeta with 5 elements"},
      {R"([[], {}, [], 0, null, 1])", "invalid length 6, expected 5 elements in sequence"},
      {"\"meta\"", "invalid type: string \\\"meta\\\", expected struct UntrackedIndexMeta"},
      {R"({"schema": [], "opstamp": 1})", "missing field `segments`"},
      {R"({"segments": [], "opstamp": 1})", "missing field `schema`"},
      {R"({"segments": [], "schema": []})", "missing field `opstamp`"},
      {R"({"segments": [], "schema": [], "opstamp": 1, "opstamp": 2})", "duplicate field `opstamp`"},
      {R"({"segments": {}, "schema": [], "opstamp": 1})", "invalid type: map, expected a sequence"},
      {R"({"segments": [], "schema": [], "opstamp": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"segments": [], "schema": [], "opstamp": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"segments": [], "schema": [], "opstamp": 1, "payload": 3})", "invalid type: integer `3`, expected a string"},
      // Unknown keys are skipped, but their values must still be JSON.
      {R"({"segments": [], "schema": [], "opstamp": 1, "later": {"x": [1, 2]}})", "(accepted)"},
      {R"({"segments": [], "schema": [], "opstamp": 1, "later": {"x": [1, 2}})", "expected `,` or `]`"},
      {R"({"segments": [], "schema": [], "opstamp": 1} x)", "trailing characters"},
      {with_segment(R"({"segment_id": "00112233445566778899aabbccddeeff", "max_doc": 4294967296})"),
       "invalid value: integer `4294967296`, expected u32"},
      {with_segment(R"({"segment_id": "00112233445566778899aabbccddeeff", "max_doc": 4294967295})"), "(accepted)"},
      {with_segment(R"({"max_doc": 1})"), "missing field `segment_id`"},
      {with_segment(R"(["00112233445566778899aabbccddeeff", 1])"),
       "invalid length 2, expected struct InnerSegmentMeta with 3 elements"},
      {with_segment(R"(5)"), "invalid type: integer `5`, expected struct InnerSegmentMeta"},
      {with_segment(R"({"segment_id": 5, "max_doc": 1})"), "invalid type: integer `5`, expected a formatted UUID string"},
      {with_segment(R"({"segment_id": "0011", "max_doc": 1})"),
       "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 4"},
      {with_segment(R"({"segment_id": "00112233445566778899aabbccddeeff", "max_doc": 1, "deletes": {"opstamp": 1}})"),
       "missing field `num_deleted_docs`"},
      {with_segment(R"({"segment_id": "00112233445566778899aabbccddeeff", "max_doc": 1, "deletes": [1]})"),
       "invalid length 1, expected struct DeleteMeta with 2 elements"},
      {with_segment(R"({"segment_id": "00112233445566778899aabbccddeeff", "max_doc": 1, "deletes": true})"),
       "invalid type: boolean `true`, expected struct DeleteMeta"},
      {R"({"segments": [], "index_settings": null, "schema": [], "opstamp": 1})",
       "invalid type: null, expected struct IndexSettings"},
      {R"({"segments": [], "index_settings": {"docstore_blocksize": -4}, "schema": [], "opstamp": 1})",
       "invalid value: integer `-4`, expected usize"},
      {R"({"segments": [], "index_settings": {"docstore_compress_dedicated_thread": 1}, "schema": [], "opstamp": 1})",
       "invalid type: integer `1`, expected a boolean"},
      {with_compression("zstd(level=3)"), zstd},
      {with_compression("zstd"), zstd},
      {with_compression("zst"), "unknown variant `zst`, expected `none` or `lz4`"},
      {with_compression("lz4 "), "unknown variant `lz4 `, expected `none` or `lz4`"},
      {with_compression("LZ4"), "unknown variant `LZ4`, expected `none` or `lz4`"},
      {with_compression("none"), "(accepted)"},
      {R"({"segments": [], "schema": [], "opstamp": 1, "deep": )" + std::string(127, '[') + std::string(127, ']') + "}",
       "recursion limit exceeded"},
      {R"({"segments": [], "schema": [], "opstamp": 1, "deep": )" + std::string(126, '[') + std::string(126, ']') + "}",
       "(accepted)"},
      // Schema failures surface the same way.
      {R"({"segments": [], "schema": [{"name": "a", "type": "text"}], "opstamp": 1})", "missing field `options`"},
  };
  for (const auto& [text, expected] : cases) {
    const std::string comment = comment_of(text);
    // Accepted cases need an exact comparison. A substring search would also do here, but the
    // prefix check below would fail for them, so they leave the loop body first.
    if (expected == "(accepted)") {
      EXPECT_EQ(comment, expected) << text;
      continue;
    }
    // The reader's message sits inside a quoted text, so quotes within it arrive escaped; the case
    // of a bare string "meta" is therefore written with backslashes in the table.
    EXPECT_TRUE(comment.starts_with("Meta file cannot be deserialized. Error(\"")) << comment;
    EXPECT_NE(comment.find(expected), std::string::npos) << text << "\n  got: " << comment;
  }
}

TEST(IndexMeta, FailureTextsQuoteTheMessagePositionAndContent) {
  EXPECT_EQ(comment_of("{\n  \"segments\": []\n}"),
            "Meta file cannot be deserialized. Error(\"missing field `schema`\", line: 3, column: 1). "
            "Content: \"{\\n  \\\"segments\\\": []\\n}\"");
  // Lines count from 1, but the column is 0 here because no character has been read.
  EXPECT_EQ(comment_of(""),
            "Meta file cannot be deserialized. Error(\"end of input while a value was expected\", line: 1, column: 0). "
            "Content: \"\"");

  auto inventory = SegmentMetaInventory::create();
  // The byte 0xFF cannot occur in UTF-8. The bad text is reported as such and not as a JSON error,
  // so the message has neither a position nor the content.
  auto not_utf8 = load_index_meta(bytes_of("{\"payload\": \"\xFF\"}"), *inventory);
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().message(),
            "Data corrupted: 'Data corruption (in file `\"meta.json\"`): Meta file does not contain valid utf8 file..'");
}

TEST(IndexMeta, RegistersNothingWhenTheFileFails) {
  auto inventory = SegmentMetaInventory::create();
  const std::string good_segment = R"({"segment_id": "00112233445566778899aabbccddeeff", "max_doc": 1})";
  // The fault is placed after two good segments, so both have been read by the time the schema is
  // refused. Segments may be registered only once the whole file is known to be good.
  const std::string text = R"({"segments": [)" + good_segment + ", " + good_segment + R"(], "schema": 5, "opstamp": 1})";
  EXPECT_FALSE(load_index_meta(bytes_of(text), *inventory));
  EXPECT_EQ(inventory->live_count(), 0u);
  // Released entries can stay in the list for a while, so a live count of 0 alone would not show
  // that nothing had been registered.
  EXPECT_EQ(inventory->entry_count(), 0u);
}

TEST(SegmentMetaInventory, CountsLiveHandlesAndCompactsReleasedEntries) {
  auto inventory = SegmentMetaInventory::create();
  std::vector<SegmentMeta> metas;
  for (int i = 0; i < 4; ++i) metas.push_back(register_segment_meta(*inventory, InnerSegmentMeta{}));
  EXPECT_EQ(inventory->live_count(), 4u);
  {
    // The copy adds no entry of its own. Erasing the original leaves the record alive through it,
    // so the count falls from 4 to 3 only when this block ends.
    const SegmentMeta copy = metas[0];  // a copy shares the record
    metas.erase(metas.begin());
    EXPECT_EQ(inventory->live_count(), 4u);
  }
  EXPECT_EQ(inventory->live_count(), 3u);
  // Removes two of the three handles that are left, leaving one live record.
  metas.erase(metas.begin(), metas.begin() + 2);
  EXPECT_EQ(inventory->live_count(), 1u);
  // Released entries stay until a registration or release finds them at least half the list.
  metas.push_back(register_segment_meta(*inventory, InnerSegmentMeta{}));
  EXPECT_EQ(inventory->live_count(), 2u);
  // Five records were registered in all and two are live. Two entries means the three released
  // ones have been cleared from the list.
  EXPECT_EQ(inventory->entry_count(), 2u);
  // The inventory outlives the index while segment handles remain.
  std::weak_ptr<SegmentMetaInventory> weak = inventory;
  // Gives up the test's own reference. The two handles still in the vector keep the inventory
  // alive, and it goes away with the last of them.
  inventory.reset();
  EXPECT_FALSE(weak.expired());
  metas.clear();
  EXPECT_TRUE(weak.expired());
}

TEST(SegmentMetaInventory, HandlesComeAndGoOnAnyThread) {
  auto inventory = SegmentMetaInventory::create();
  std::vector<SegmentMeta> held;
  // These eight handles must exist before the waiter starts: with an empty inventory its condition
  // would hold at once and the wait would prove nothing.
  for (int i = 0; i < 8; ++i) held.push_back(register_segment_meta(*inventory, InnerSegmentMeta{}));
  // A waiter sees the count reach zero once every thread has released its handles.
  std::thread waiter([&] { inventory->wait_until([](std::uint64_t live) { return live == 0; }); });
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    // Each worker gets copies of two of the eight handles, made on this thread before the worker
    // starts. The originals can then be cleared below without the count touching zero while a
    // worker is still to run.
    std::vector<SegmentMeta> mine(held.begin() + 2 * t, held.begin() + 2 * t + 2);
    // The lambda owns its handles and is mutable because it adds to them and clears them. The
    // inventory is captured by reference, which holds because all threads are joined before the
    // test ends.
    workers.emplace_back([&inventory, mine = std::move(mine)]() mutable {
      for (int i = 0; i < 500; ++i) {
        SegmentMeta extra = register_segment_meta(*inventory, InnerSegmentMeta{});
        // One in three new handles is kept (i = 0, 3, up to 498, so 167 of 500) and the others are
        // released at the end of their round. This mixes registrations, releases and clearing of
        // old entries across the threads.
        if (i % 3 == 0) mine.push_back(extra);
      }
      // Until this point the worker holds at least its first two handles, so the count can reach
      // zero only when the last worker gets here. Nothing registers after that, so the waiter
      // cannot miss the zero.
      mine.clear();
    });
  }
  held.clear();
  for (std::thread& worker : workers) worker.join();
  // Returns only if the release of the last handle wakes the waiter; a lost wake-up would show as
  // a hanging test.
  waiter.join();
  EXPECT_EQ(inventory->live_count(), 0u);
}

TEST(SegmentId, ParsesTheFourTextForms) {
  const std::string digits = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
  // The accepted lengths are 32 for bare digits, 36 with hyphens, 38 with braces and 45 with the
  // nine characters of the urn:uuid: prefix. Case matters neither in the digits nor in the prefix.
  for (const char* text : {"0F1E2D3C4B5A69788796A5B4C3D2E1F0", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
                           "{0f1e2d3c-4b5a-6978-8796-A5B4C3D2E1F0}", "URN:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"}) {
    auto id = SegmentId::parse(text);
    ASSERT_TRUE(id) << text << ": " << id.error();
    EXPECT_EQ(id->uuid_string(), digits);
  }
  // Positions and groups count from 1, and the position includes any prefix, so the l in
  // "urn:uuld:" is at 7. The length is checked in bytes: the last text has 34 ASCII characters and
  // one of two bytes, which makes 36 and passes, and the message then quotes that character whole
  // at position 35.
  const std::pair<const char*, const char*> failures[] = {
      {"", "invalid length: expected 32, 36, 38 or 45 characters, found 0"},
      {"0f1e2d3c4b5a69788796a5b4c3d2e1fg", "invalid character `g` at position 32"},
      {"0f1e2d3c-4b5a-6978-8796a-5b4c3d2e1f0", "invalid length of group 4: expected 4, found 5"},
      {"0f1e2d3c-4b5a-6978-87960a5b4c3d2e1f0", "invalid group count: expected 5, found 4"},
      {"(0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", "invalid character `(` at position 1"},
      {"urn:uuld:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "invalid character `l` at position 7"},
      {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1\xC3\xA9", "invalid character `\xC3\xA9` at position 35"},
  };
  for (const auto& [text, message] : failures) {
    auto id = SegmentId::parse(text);
    ASSERT_FALSE(id) << text;
    EXPECT_EQ(id.error(), message) << text;
  }
}

}  // namespace
}  // namespace orvalin
