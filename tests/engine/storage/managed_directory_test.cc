/*
 * Checks the directory wrapper that keeps a list of the files it manages in .managed.json. Opening
 * loads the list, registering a new name rewrites it, and opening a file for writing registers the
 * name first. Reads go through the footer and show only the body, except for atomic reads, which
 * return the raw file. The wrapper works on a clone that shares storage with the test's RAM
 * directory, so its counters and contents show what was really written.
 */
#include "engine/storage/managed_directory.h"

#include <gtest/gtest.h>

#include "tools/engine_kit/storage/index_file_kit.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin {
namespace {

using Paths = std::unordered_set<std::string>;

// The clone shares its files and counters with ram, which is what lets a test look behind the
// wrapper's back or make its writes fail.
EngineResult<ManagedDirectory> open_over(const kit::RamDirectory& ram) {
  return open_managed_directory(ram.box_clone());
}

TEST(ManagedDirectoryTest, AMissingListIsAnEmptySetAndWritesNothing) {
  kit::RamDirectory ram;
  auto managed = open_over(ram);
  ASSERT_TRUE(managed.has_value());
  EXPECT_TRUE(managed->managed_paths().empty());
  EXPECT_EQ(ram.atomic_write_count(), 0);
  EXPECT_FALSE(ram.contents(".managed.json").has_value());
}

TEST(ManagedDirectoryTest, ListsReadAsSets) {
  // Covers whitespace around and inside the array, a name listed twice, which counts once, and an
  // escaped letter that has to decode to UTF-8.
  const std::pair<const char*, Paths> cases[] = {
      {"[]", {}},
      {" [ ]\n", {}},
      {"[\"a\",\"a\",\"b\"]\r\n", {"a", "b"}},
      {"[\"seg\\u00e9.idx\"]", {"seg\u00e9.idx"}},
  };
  for (const auto& [text, paths] : cases) {
    kit::RamDirectory ram;
    ram.put_text(".managed.json", text);
    auto managed = open_over(ram);
    ASSERT_TRUE(managed.has_value()) << text;
    EXPECT_EQ(managed->managed_paths(), paths) << text;
  }
}

TEST(ManagedDirectoryTest, DamagedListsAreDataCorruption) {
  // In turn: a map, a bare string, text after the array, an empty file, an element that is not a
  // string, and an array without its end. An empty file is damage, unlike a missing one, which
  // counts as an empty list.
  for (const char* text : {"{}", "\"a\"", "[\"a\"] x", "", "[1]", "[\"a\""}) {
    kit::RamDirectory ram;
    ram.put_text(".managed.json", text);
    auto managed = open_over(ram);
    ASSERT_FALSE(managed.has_value()) << text;
    const auto* corruption = managed.error().get_if<DataCorruption>();
    ASSERT_NE(corruption, nullptr) << text;
    EXPECT_EQ(corruption->filepath, Path(".managed.json"));
    EXPECT_TRUE(corruption->comment.starts_with("Managed file cannot be deserialized: ")) << corruption->comment;
    EXPECT_TRUE(corruption->comment.ends_with(". ")) << corruption->comment;
  }
  kit::RamDirectory ram;
  ram.put_text(".managed.json", "{}");
  // The odd ending comes from two layers: the comment closes with a full stop and a space, and the
  // corruption text adds its own full stop.
  EXPECT_EQ(open_over(ram).error().message(),
            "Data corrupted: 'Data corruption (in file `\".managed.json\"`): Managed file cannot be deserialized: "
            "invalid type: map, expected a sequence at line 1 column 1. .'");
}

TEST(ManagedDirectoryTest, RegistrationWritesOnlyNewNamesAndSyncsOnlyTheFirst) {
  kit::RamDirectory ram;
  auto managed = open_over(ram);
  // Names that start with a dot are accepted but not recorded, so neither call writes the list.
  ASSERT_TRUE(managed->register_managed_file(".orvalin-meta.lock").has_value());
  ASSERT_TRUE(managed->register_managed_file(".hidden").has_value());
  EXPECT_EQ(ram.atomic_write_count(), 0);

  ASSERT_TRUE(managed->register_managed_file("a.idx").has_value());
  // The list is compact JSON with a newline at the end.
  EXPECT_EQ(ram.contents(".managed.json"), (kit::ByteVector{'[', '"', 'a', '.', 'i', 'd', 'x', '"', ']', '\n'}));
  // Only the first entry syncs the directory, since that is when the list file itself comes into
  // being. Later entries replace a file that already exists.
  EXPECT_EQ(ram.sync_count(), 1);
  ASSERT_TRUE(managed->register_managed_file("a.idx").has_value());
  EXPECT_EQ(ram.atomic_write_count(), 1);

  // A second new name rewrites the list without another sync. The quotes in it also test the
  // escaping when the list is read back below.
  ASSERT_TRUE(managed->register_managed_file("b \"q\".idx").has_value());
  EXPECT_EQ(ram.atomic_write_count(), 2);
  EXPECT_EQ(ram.sync_count(), 1);

  // A clone shares the set, and the written list reads back as it.
  auto clone = managed->box_clone();
  // box_clone returns the general directory type, hence the cast. The name is already in the
  // shared set, so the write count stays at 2.
  ASSERT_TRUE(static_cast<ManagedDirectory&>(*clone).register_managed_file("a.idx").has_value());
  EXPECT_EQ(ram.atomic_write_count(), 2);
  auto reopened = open_over(ram);
  EXPECT_EQ(reopened->managed_paths(), (Paths{"a.idx", "b \"q\".idx"}));
}

TEST(ManagedDirectoryTest, AFailedRegistrationKeepsThePath) {
  kit::RamDirectory ram;
  auto managed = open_over(ram);
  // Failures are switched on only after opening, so the wrapper itself is intact and just the
  // writing of the list fails.
  ram.fail_writes(true);
  EXPECT_FALSE(managed->register_managed_file("x.idx").has_value());
  // The name joins the set before the list is written and is not taken out again when that write
  // fails.
  EXPECT_EQ(managed->managed_paths(), Paths{"x.idx"});
  // The failure comes back in the error type of open_write, and no y.idx is left behind.
  const auto writer = managed->open_write("y.idx");
  ASSERT_FALSE(writer.has_value());
  EXPECT_TRUE(std::holds_alternative<OpenWriteError::IoError>(writer.error().value));
  EXPECT_FALSE(ram.contents("y.idx").has_value());
}

TEST(ManagedDirectoryTest, NonUnicodePathsStayRegisteredButCannotBeWritten) {
  kit::RamDirectory ram;
  auto managed = open_over(ram);
  // The byte 0xFF never occurs in valid UTF-8, so the name cannot be put into the JSON list.
  // Registration fails, yet the set still holds the name, as after a failed write.
  const auto registered = managed->register_managed_file(std::string("bad\xff.idx"));
  ASSERT_FALSE(registered.has_value());
  EXPECT_EQ(registered.error().kind(), IoErrorKind::InvalidData);
  EXPECT_EQ(registered.error().message(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(managed->managed_paths().size(), 1u);
}

TEST(ManagedDirectoryTest, ReadsGoThroughTheFooterExceptWholeFileReads) {
  kit::RamDirectory ram;
  ram.put_text("meta.json", "{\"segments\":[]}");
  ram.put("seg.idx", kit::with_footer({1, 2, 3, 4, 5}));
  auto managed = open_over(ram);

  EXPECT_EQ(managed->atomic_read("meta.json").value(), ram.contents("meta.json").value());
  // meta.json has no footer, so open_read refuses the file that atomic_read has just returned in
  // full.
  const auto meta = managed->open_read("meta.json");
  ASSERT_FALSE(meta.has_value());
  EXPECT_TRUE(std::holds_alternative<OpenReadError::IoError>(meta.error().value));

  const auto handle = managed->get_file_handle("seg.idx");
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ((*handle)->len(), 5u);
  // The handle's offsets count within the body of five bytes, and the footer is invisible to it.
  EXPECT_EQ((*handle)->read_bytes(1, 3)->fmt(), "OwnedBytes([2, 3], len=2)");

  // A missing file keeps its own error and is not reported as a damaged footer.
  const auto missing = managed->open_read("none.idx");
  EXPECT_EQ(EngineError(missing.error()).message(), "Failed to open file for read: 'FileDoesNotExist(\"none.idx\")'");
}

TEST(ManagedDirectoryTest, TheMetaLockIsForwarded) {
  kit::RamDirectory ram;
  auto managed = open_over(ram);
  EXPECT_EQ(make_meta_lock().path, ".orvalin-meta.lock");
  EXPECT_TRUE(make_meta_lock().blocking);
  // The guard has to stay in scope until the second attempt, because the lock is held only as long
  // as the guard lives.
  auto guard = managed->acquire_lock(make_meta_lock());
  ASSERT_TRUE(guard.has_value());
  EXPECT_FALSE(managed->acquire_lock(make_meta_lock()).has_value());
}

TEST(ManagedDirectoryTest, DebugTextShowsTheWrappedDirectoryAndTheSet) {
  kit::RamDirectory ram;
  ram.put_text(".managed.json", "[\"a\"]");
  // The list has a single name because an unordered set has no fixed order, and with two names the
  // text could vary.
  EXPECT_EQ(open_over(ram)->fmt(),
            "ManagedDirectory { directory: RamDirectory, meta_informations: RwLock { data: MetaInformation { "
            "managed_paths: {\"a\"} } } }");
}

}  // namespace
}  // namespace orvalin
