/*
 * Checks the read-only directory that lets the search engine read index files straight out of a
 * mapped module file. The tests write a module to a temporary folder, map it, find the table of
 * its embedded index and build the directory from path, mapping and table, in that order. Reads
 * are then compared with the bytes that were laid in, while writes, locks and malformed tables are
 * checked for their effect on the folder or for their refusal. The last test does the same with a
 * module from the real writer and keeps file handles after the directory is gone.
 */
#include "src/search/qem_directory.h"

#include <gtest/gtest.h>

#include "engine/storage/managed_directory.h"
#include "src/modules/module_file.h"
#include "src/search/embedded_index.h"
#include "tests/search/hand_module.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {
namespace {

using orvalin::Directory;

std::string missing_name(const orvalin::OpenReadError& error) {
  const auto* missing = std::get_if<orvalin::FileDoesNotExist>(&error.value);
  // The text for any other error is put in parentheses, so it cannot be mistaken for one of the
  // file names the tests compare with.
  return missing ? missing->path.native() : "(another error: " + error.debug() + ")";
}

bool inside(std::span<const std::uint8_t> outer, const std::uint8_t* p) {
  // The end itself is allowed, since an empty file placed last in the mapping starts exactly
  // there.
  return p >= outer.data() && p <= outer.data() + outer.size();
}

// The path is kept in the fixture because the tests need it after the directory is built, to
// compare its description and to read the module file again.
class QemDirectoryTest : public TempFolderTest {
 protected:
  // The hand-laid module of sample_table(), mapped from disk.
  QemDirectory hand_directory() {
    path_ = write("hand.qem", HandModule{.section = sample_table().bytes()}.bytes());
    auto mapping = MappedFile::open(path_).value();
    // The outer value means that the search for a table succeeded, the inner one that the module
    // has an index at all. An absent index is therefore not an error at this level.
    auto table = find_embedded_index(mapping->bytes()).value().value();
    auto directory = QemDirectory::make(path_, mapping, std::move(table));
    // This function returns a value, so gtest's fatal ASSERT macros cannot be used here.
    EXPECT_TRUE(directory.has_value()) << directory.error().message;
    return std::move(*directory);
  }

  std::filesystem::path path_;
};

TEST_F(QemDirectoryTest, ListedFilesReadBackAndUnlistedOnesDoNotExist) {
  const QemDirectory directory = hand_directory();
  EXPECT_EQ(directory.fmt(), "QemDirectory(" + path_.string() + ", 3 files)");

  EXPECT_EQ(directory.atomic_read("meta.json").value(), text_bytes("{\"v\":1}"));
  // A listed file of length 0 reads as empty bytes, which is a different answer from the
  // missing-file error expected for unlisted names below.
  EXPECT_EQ(directory.atomic_read("empty.bin").value(), std::vector<std::uint8_t>{});
  auto tail = directory.get_file_handle("tail.bin");
  ASSERT_TRUE(tail.has_value());
  EXPECT_EQ((*tail)->len(), 4u);
  const auto tail_bytes = (*tail)->read_bytes(0, 4).value();
  EXPECT_EQ(std::vector<std::uint8_t>(tail_bytes.as_slice().begin(), tail_bytes.as_slice().end()), text_bytes("TAIL"));
  const auto whole = directory.open_read("meta.json").value();
  EXPECT_EQ(whole.len(), 7u);

  for (const char* name : {"meta.json", "empty.bin", "tail.bin"}) EXPECT_TRUE(directory.exists(name).value()) << name;
  // Names must match exactly: the empty name, a path with a folder, other letter case and a longer
  // name that starts like a listed one are all unknown.
  for (const char* name : {"", "x/meta.json", "META.JSON", "meta.json.bak", ".managed.json"}) {
    EXPECT_FALSE(directory.exists(name).value()) << name;
    // Each way of reading must report the missing file under the name that was asked for, since
    // the engine can then tell absence from a failed read.
    EXPECT_EQ(missing_name(directory.get_file_handle(name).error()), name);
    EXPECT_EQ(missing_name(directory.atomic_read(name).error()), name);
    EXPECT_EQ(missing_name(directory.open_read(name).error()), name);
  }
}

// Whole-file reads copy out of the mapping only the small files that describe an index.
TEST_F(QemDirectoryTest, WholeFileReadsStopAtTheirCap) {
  HandTable table;
  // One byte more than the cap is enough to test both sides of the limit.
  table.payload.assign(orvalin::kMaxAtomicReadBytes + 1, ' ');
  // The two entries overlap in the same payload: the first covers all of it and is one byte too
  // long, the second starts at offset 1 and is exactly as long as the cap. This saves a second
  // payload of 4 MiB.
  table.entries = {{"meta.json", 0, orvalin::kMaxAtomicReadBytes + 1}, {"at_cap.json", 1, orvalin::kMaxAtomicReadBytes}};
  path_ = write("large.qem", HandModule{.section = table.bytes()}.bytes());
  auto mapping = MappedFile::open(path_).value();
  auto found = find_embedded_index(mapping->bytes()).value().value();
  const QemDirectory directory = QemDirectory::make(path_, mapping, std::move(found)).value();
  // The cap is inclusive, so a file of exactly 4194304 bytes is still read.
  EXPECT_EQ(directory.atomic_read("at_cap.json").value().size(), orvalin::kMaxAtomicReadBytes);
  const auto refused = directory.atomic_read("meta.json");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().debug(),
            "IoError { io_error: Error { kind: InvalidData, message: \"file is larger than 4194304 bytes\" }, "
            "filepath: \"meta.json\" }");
}

TEST_F(QemDirectoryTest, WritesFailAndLeaveTheModuleUnchanged) {
  const QemDirectory directory = hand_directory();
  // The module's bytes are taken before the first attempt, so the comparison at the end covers all
  // the calls in between.
  const auto before = read(path_);

  const auto deleted = directory.delete_file("meta.json");
  ASSERT_FALSE(deleted.has_value());
  // Getting the alternative by type throws if the error is of another kind, so this line also
  // checks that the failure is reported as an I/O error with a path.
  const auto& delete_error = std::get<orvalin::FileIoError>(deleted.error().value);
  EXPECT_EQ(delete_error.io_error->kind(), orvalin::IoErrorKind::PermissionDenied);
  EXPECT_EQ(delete_error.io_error->message(), "the search index inside a module is read-only (delete)");
  EXPECT_EQ(delete_error.filepath, "meta.json");

  const auto opened = directory.open_write("new.idx");
  ASSERT_FALSE(opened.has_value());
  const auto& write_error = std::get<orvalin::FileIoError>(opened.error().value);
  EXPECT_EQ(write_error.io_error->kind(), orvalin::IoErrorKind::PermissionDenied);
  EXPECT_EQ(write_error.io_error->message(), "the search index inside a module is read-only (write)");
  EXPECT_EQ(write_error.filepath, "new.idx");

  const auto written = directory.atomic_write("meta.json", text_bytes("{}"));
  ASSERT_FALSE(written.has_value());
  // This call reports the bare I/O error without a file path, unlike the two above.
  EXPECT_EQ(written.error().kind(), orvalin::IoErrorKind::PermissionDenied);
  EXPECT_EQ(written.error().message(), "the search index inside a module is read-only (write)");

  // Syncing succeeds because there is nothing to write out.
  EXPECT_TRUE(directory.sync_directory().has_value());
  EXPECT_EQ(read(path_), before);
  // The folder still holds only the module, so the refused calls left no new or temporary file
  // behind.
  EXPECT_EQ(names(), std::vector<std::string>{"hand.qem"});
}

TEST_F(QemDirectoryTest, LocksAreGrantedAtOnceWithoutLockFiles) {
  const QemDirectory directory = hand_directory();
  // The first lock is still held when the clone asks for the same one. An exclusive lock would
  // refuse that second request, but readers of an index that cannot change do not need to keep
  // each other out.
  const auto first = directory.acquire_lock(orvalin::make_meta_lock());
  const auto clone = directory.box_clone();
  const auto second = clone->acquire_lock(orvalin::make_meta_lock());
  const auto other = clone->acquire_lock({"any.lock", false});
  EXPECT_TRUE(first.has_value() && second.has_value() && other.has_value());
  bool called = false;
  // Registering a watcher is accepted, yet the callback is not run by the registration itself.
  EXPECT_TRUE(directory.watch([&] { called = true; }).has_value());
  EXPECT_FALSE(called);
  EXPECT_EQ(names(), std::vector<std::string>{"hand.qem"});
}

TEST_F(QemDirectoryTest, RefusesTablesThatBreakItsInvariants) {
  path_ = write("hand.qem", HandModule{.section = sample_table().bytes()}.bytes());
  auto mapping = MappedFile::open(path_).value();
  const std::vector<std::pair<const char*, QemFileTable>> cases = {
      {"range past the mapping", {{"meta.json", {mapping->size() - 3, 4}}}},
      {"name with a separator", {{"meta.json", {0, 1}}, {"a/b", {0, 1}}}},
      {"no meta.json", {{"other", {0, 1}}}},
  };
  // The other two tables use the range from 0 with length 1, which lies inside the mapping, so
  // only their names can be the reason for refusal.
  for (const auto& [label, files] : cases) EXPECT_FALSE(QemDirectory::make(path_, mapping, files).has_value()) << label;
}

// The writer's index, read through the module reader's own mapping and the engine's managed
// directory, which checks every file's footer.
TEST_F(QemDirectoryTest, ServesTheWritersIndexFromTheModulesMapping) {
  writer::ModuleDescription description = small_module();
  // The writer must be told to index the facts, otherwise the module would have no table to find.
  description.index_facts = true;
  auto built = writer::build_module(description);
  ASSERT_TRUE(built.has_value()) << built.error().message;
  ASSERT_TRUE(built->index.has_value());
  const auto path = write("tiny.qem", built->image);
  auto module = open_module(path, default_module_key());
  ASSERT_TRUE(module.has_value()) << module.error().message;
  // The same mapping that the module reader uses is shared here rather than opened a second time,
  // which is what the address check below relies on.
  const std::shared_ptr<const MappedFile> mapping = (*module)->mapping;

  auto table = find_embedded_index(mapping->bytes());
  ASSERT_TRUE(table.has_value() && table->has_value());
  auto made = QemDirectory::make(path, mapping, std::move(**table));
  ASSERT_TRUE(made.has_value());
  // The directory and the managed one are held in optionals so that they can be destroyed in the
  // middle of the test, while the handles are still in use.
  std::optional<QemDirectory> directory(std::move(*made));
  EXPECT_EQ(directory->fmt(), "QemDirectory(" + path.string() + ", " + std::to_string(built->index->files.size()) + " files)");

  // The managed directory gets its own clone, so the original stays available for the direct reads
  // in the loop.
  auto opened = orvalin::open_managed_directory(directory->box_clone());
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  std::optional<orvalin::ManagedDirectory> managed(std::move(*opened));
  std::vector<orvalin::SharedFileHandle> handles;
  for (const auto& file : built->index->files) {
    // Read directly, a file must equal the writer's bytes in full.
    EXPECT_EQ(directory->atomic_read(file.name).value(), file.bytes) << file.name;
    // The meta file is compared above but gets no handle, so the list of handles is one shorter
    // than the list of files.
    if (file.name == "meta.json") continue;
    auto body = managed->open_read(file.name);
    ASSERT_TRUE(body.has_value()) << file.name << ": " << orvalin::EngineError(body.error()).message();
    auto handle = directory->get_file_handle(file.name).value();
    // Read in place: the bytes lie inside the module reader's mapping.
    EXPECT_TRUE(inside(mapping->bytes(), handle->read_bytes(0, handle->len()).value().data())) << file.name;
    handles.push_back(std::move(handle));
  }

  // Handles keep the mapping alive after the module and the directory are gone.
  module->reset();
  // The handles must not depend on the objects they came from, so both directories go before the
  // bytes are read again.
  directory.reset();
  managed.reset();
  for (std::size_t i = 0; i < handles.size(); ++i) {
    // The offset of one skips meta.json, which is first in the writer's list and has no handle:
    // handle 0 belongs to file 1.
    const auto& expected = built->index->files[i + 1].bytes;
    const auto bytes = handles[i]->read_bytes(0, handles[i]->len()).value();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.as_slice().begin(), bytes.as_slice().end()));
  }
}

}  // namespace
}  // namespace tolvaran::testing
