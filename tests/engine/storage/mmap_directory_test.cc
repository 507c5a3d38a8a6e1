/*
 * Runs a memory-mapped directory against a real temporary folder, from opening through reading,
 * writing, deleting and locking. Tests put files in place with the fixture's helpers, act through
 * the directory, then often list the folder again, so a stray temporary or lock file shows up as
 * well as a wrong result. Readers of one file share a mapping for as long as anything still refers
 * to it, so the order in which handles are dropped is part of what is tested. Failures are told
 * apart by the alternative their error variant holds, and in places by kind or message.
 */
#include "engine/storage/mmap_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/storage/managed_directory.h"
#include "tests/support/temp_folder.h"

namespace orvalin {
namespace {

using ByteVector = std::vector<std::uint8_t>;

class MmapDirectoryTest : public tolvaran::testing::TempFolderTest {
 protected:
  // Each call opens the folder afresh, so a test can put files there first, or call this twice to
  // see what a later opener finds on disk.
  MmapDirectory open() {
    auto directory = open_mmap_directory(folder_);
    EXPECT_TRUE(directory.has_value());
    return std::move(*directory);
  }
  // Copies the bytes out, so the result does not itself keep a mapping alive and cannot upset the
  // tests that count on one being released.
  static ByteVector bytes_of(const SharedFileHandle& handle) {
    auto bytes = handle->read_bytes(0, handle->len());
    return {bytes->as_slice().begin(), bytes->as_slice().end()};
  }
};

TEST_F(MmapDirectoryTest, OpeningChecksTheFolderAndWritesNothing) {
  const auto missing = open_mmap_directory(folder_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(EngineError(missing.error()).message(),
            "Failed to open the directory: 'DoesNotExist(\"" + (folder_ / "missing").string() + "\")'");

  write("plain", {1});
  const auto plain = open_mmap_directory(folder_ / "plain");
  ASSERT_FALSE(plain.has_value());
  EXPECT_TRUE(std::holds_alternative<OpenDirectoryError::NotADirectory>(plain.error().value));

  std::filesystem::create_directory(folder_ / "sub");
  // The detour through ".." must be resolved at opening: the root path and the printed form both
  // show the canonical path, not the one passed in.
  const auto directory = open_mmap_directory(folder_ / "sub" / ".." / "sub");
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->root_path(), std::filesystem::canonical(folder_ / "sub"));
  EXPECT_EQ(directory->fmt(), "MmapDirectory(\"" + std::filesystem::canonical(folder_ / "sub").string() + "\")");
  // Only the two entries made above are there, so opening left no lock or list file behind, even
  // where it failed.
  EXPECT_EQ(names(), (std::vector<std::string>{"plain", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "sub"));
}

TEST_F(MmapDirectoryTest, AFileInUseIsMappedOnceAndMappedAnewAfterRelease) {
  write("seg.idx", {1, 2, 3});
  const auto directory = open();
  auto first = directory.get_file_handle("seg.idx");
  ASSERT_TRUE(first.has_value());
  // Replace the file: while the first mapping lives, requests share it and see the old bytes.
  ASSERT_TRUE(directory.atomic_write("seg.idx", ByteVector{4, 5, 6, 7}).has_value());
  auto second = directory.get_file_handle("seg.idx");
  // Equal addresses prove that the mapping is shared; equal bytes alone would also pass with a
  // second mapping of the old file.
  EXPECT_EQ(static_cast<const OwnedBytes&>(**second).data(), static_cast<const OwnedBytes&>(**first).data());
  EXPECT_EQ(bytes_of(*second), (ByteVector{1, 2, 3}));

  {
    // A slice keeps the mapping alive after its handles are gone.
    const FileSlice slice = FileSlice(*first).slice_from(1);
    // Both handles have to go before the slice is the mapping's sole owner. It starts at offset 1
    // of {1, 2, 3}, so it reads two bytes, 2 and 3.
    first->reset();
    second->reset();
    EXPECT_EQ(slice.read_bytes()->fmt(), "OwnedBytes([2, 3], len=2)");
    // This handle is a temporary that dies with the statement, so the slice's end of scope is the
    // last release and the next request finds no living mapping.
    EXPECT_EQ(bytes_of(*directory.get_file_handle("seg.idx")), (ByteVector{1, 2, 3}));
  }
  // Once every reader has let go, the file is mapped anew.
  auto third = directory.get_file_handle("seg.idx");
  EXPECT_EQ(bytes_of(*third), (ByteVector{4, 5, 6, 7}));
}

TEST_F(MmapDirectoryTest, EmptyFilesGiveEmptyHandles) {
  write("empty.idx", {});
  // The directory is a temporary too, so the handle must stay usable after the directory it came
  // from is gone. Empty files are a case of their own because mmap refuses a length of zero.
  const auto handle = open().get_file_handle("empty.idx");
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ((*handle)->len(), 0u);
}

TEST_F(MmapDirectoryTest, MissingFilesAndNamesInErrors) {
  const auto directory = open();
  const auto handle = directory.get_file_handle("none.idx");
  ASSERT_FALSE(handle.has_value());
  // Mapping reports the full path under the root, while whole-file reads and deletes report the
  // bare name as it was passed in.
  EXPECT_EQ(std::get<OpenReadError::FileDoesNotExist>(handle.error().value).path, directory.root_path() / "none.idx");
  EXPECT_EQ(std::get<OpenReadError::FileDoesNotExist>(directory.atomic_read("none.idx").error().value).path,
            "none.idx");
  EXPECT_EQ(std::get<DeleteError::FileDoesNotExist>(directory.delete_file("none.idx").error().value).path, "none.idx");
}

// A pipe under a file's name would hold a reader until some writer came; a folder is no file.
TEST_F(MmapDirectoryTest, OnlyRegularFilesAreMappedOrRead) {
  ASSERT_EQ(::mkfifo((folder_ / "pipe.idx").c_str(), 0600), 0);
  std::filesystem::create_directory(folder_ / "sub.idx");
  const auto directory = open();
  // std::get throws when the variant holds another alternative, so this also checks that the
  // failure is an I/O error and not a missing file.
  const auto kind_of = [](const OpenReadError& error) {
    return std::get<OpenReadError::IoError>(error.value).io_error->kind();
  };
  EXPECT_EQ(kind_of(directory.get_file_handle("pipe.idx").error()), IoErrorKind::Other);
  EXPECT_EQ(kind_of(directory.atomic_read("pipe.idx").error()), IoErrorKind::Other);
  EXPECT_EQ(kind_of(directory.get_file_handle("sub.idx").error()), IoErrorKind::IsADirectory);
  EXPECT_EQ(kind_of(directory.atomic_read("sub.idx").error()), IoErrorKind::IsADirectory);
}

// Whole-file reads are for an index's small description files; a 300 MB meta.json is refused
// after reading one byte past the cap, not read whole.
TEST_F(MmapDirectoryTest, WholeFileReadsStopAtTheirCap) {
  const auto directory = open();
  // The cap is inclusive: a file of exactly kMaxAtomicReadBytes is still returned whole.
  write("meta.json", ByteVector(kMaxAtomicReadBytes, ' '));
  EXPECT_EQ(directory.atomic_read("meta.json").value().size(), kMaxAtomicReadBytes);
  // Growing the file by resizing gives it a length of 300 * 2^20 = 314,572,800 bytes without the
  // test having to build or write that much data.
  std::filesystem::resize_file(folder_ / "meta.json", 300u << 20);
  const auto refused = directory.atomic_read("meta.json");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(std::get<OpenReadError::IoError>(refused.error().value).io_error->os_code(), EFBIG);
}

TEST_F(MmapDirectoryTest, ExistsSeesFilesAndFolders) {
  write("a.idx", {1});
  std::filesystem::create_directory(folder_ / "sub");
  const auto directory = open();
  EXPECT_EQ(directory.exists("a.idx"), true);
  EXPECT_EQ(directory.exists("sub"), true);
  EXPECT_EQ(directory.exists("b.idx"), false);
}

TEST_F(MmapDirectoryTest, NamesMustBeSinglePathComponents) {
  write("a.idx", {1});
  const auto directory = open();
  // The file a.idx exists, so "a.idx/" is refused for its form and not because nothing is there.
  // The list also covers the empty name, the two dot names, a relative climb, a subfolder and an
  // absolute path.
  for (const char* name : {"", ".", "..", "../a.idx", "sub/a.idx", "/etc/passwd", "a.idx/"}) {
    // The operations below wrap the same I/O error differently: most in their own error variant,
    // atomic_write bare, and the lock as a shared error. Unwrapping at the call leaves one check
    // for them all.
    const auto expect_refusal = [&](const IoError& error) {
      EXPECT_EQ(error.kind(), IoErrorKind::InvalidInput) << name;
      EXPECT_TRUE(error.message().ends_with("is not a single path component")) << error.message();
    };
    expect_refusal(*std::get<OpenReadError::IoError>(directory.get_file_handle(name).error().value).io_error);
    expect_refusal(*std::get<OpenReadError::IoError>(directory.atomic_read(name).error().value).io_error);
    expect_refusal(*std::get<OpenReadError::IoError>(directory.exists(name).error().value).io_error);
    expect_refusal(*std::get<DeleteError::IoError>(directory.delete_file(name).error().value).io_error);
    expect_refusal(*std::get<OpenWriteError::IoError>(directory.open_write(name).error().value).io_error);
    expect_refusal(directory.atomic_write(name, ByteVector{1}).error());
    expect_refusal(*std::get<SharedIoError>(directory.acquire_lock(LockSpec{name, false}).error().value));
  }
  // The refused writes and locks created nothing, and the refused deletes left a.idx in place.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.idx"}));
}

TEST_F(MmapDirectoryTest, WholeFileWritesLeaveNoTemporaryFile) {
  const auto directory = open();
  ASSERT_TRUE(directory.atomic_write("meta.json", ByteVector{'{', '}'}).has_value());
  // The second write replaces an existing file, which atomic_write allows and open_write, tried
  // below, does not.
  ASSERT_TRUE(directory.atomic_write("meta.json", ByteVector{'[', ']'}).has_value());
  EXPECT_EQ(names(), (std::vector<std::string>{"meta.json"}));
  EXPECT_EQ(read(folder_ / "meta.json"), (ByteVector{'[', ']'}));
  EXPECT_EQ(directory.atomic_read("meta.json").value(), (ByteVector{'[', ']'}));

  const auto again = directory.open_write("meta.json");
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(std::holds_alternative<OpenWriteError::FileAlreadyExists>(again.error().value));
  // A refused open_write must not have truncated the file before noticing that it existed.
  EXPECT_EQ(read(folder_ / "meta.json"), (ByteVector{'[', ']'}));

  ASSERT_TRUE(directory.delete_file("meta.json").has_value());
  EXPECT_TRUE(names().empty());
}

TEST_F(MmapDirectoryTest, ManagedWritesReadBackThroughTheFooter) {
  // The managed directory gets its own clone, since the directory opened here is a temporary.
  auto managed = open_managed_directory(open().box_clone());
  ASSERT_TRUE(managed.has_value());
  auto writer = managed->open_write("seg.term");
  ASSERT_TRUE(writer.has_value());
  ASSERT_TRUE(writer->write_all(ByteVector(20'000, 9)).has_value());
  ASSERT_TRUE(writer->finish().has_value());
  EXPECT_EQ(names(), (std::vector<std::string>{".managed.json", "seg.term"}));

  // A second managed directory on the same folder knows of seg.term only from what the first one
  // stored, which shows that the list reached the disk.
  auto reopened = open_managed_directory(open().box_clone());
  EXPECT_EQ(reopened->managed_paths(), std::unordered_set<std::string>{"seg.term"});
  const auto body = reopened->open_read("seg.term");
  ASSERT_TRUE(body.has_value());
  // The length is that of the bytes written, with no footer counted in it.
  EXPECT_EQ(body->len(), 20'000u);
}

TEST_F(MmapDirectoryTest, LocksExcludeEachOtherAndBlockingOnesWait) {
  const auto directory = open();
  auto held = directory.acquire_lock(LockSpec{".orvalin-meta.lock", false});
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE(std::holds_alternative<LockError::LockBusy>(
      directory.acquire_lock(LockSpec{".orvalin-meta.lock", false}).error().value));

  // Shared between the two threads, hence atomic. The waiter sets it only once acquire_lock has
  // returned.
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    auto lock = directory.acquire_lock(make_meta_lock());
    acquired = lock.has_value();
  });
  // The pause gives the waiter time to reach the lock. Without it the flag could still be false
  // simply because the thread had not started.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(acquired.load());
  *held = LockGuard();
  // The guard must be replaced before the join: the waiter cannot finish while the lock is held,
  // so joining first would hang.
  waiter.join();
  EXPECT_TRUE(acquired.load());
  // The lock file stays in the folder after both guards are gone; releasing a lock does not delete
  // it. The single name also shows that both specs used the same file.
  EXPECT_EQ(names(), (std::vector<std::string>{".orvalin-meta.lock"}));
}

TEST_F(MmapDirectoryTest, LocksOnAReadOnlyFolderAreIoErrors) {
  const auto directory = open();
  // With read and execute rights only, the folder can be entered but no new file made in it, and
  // the lock file does not exist yet.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto lock = directory.acquire_lock(make_meta_lock());
  // Rights are restored before anything can leave the test early, so that the folder can be
  // cleaned up afterwards.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  // A privileged user such as root is not held back by permission bits, so there the lock succeeds
  // and the case cannot be tested.
  if (lock.has_value()) GTEST_SKIP() << "running with rights that ignore folder permissions";
  EXPECT_TRUE(std::holds_alternative<SharedIoError>(lock.error().value));
}

}  // namespace
}  // namespace orvalin
