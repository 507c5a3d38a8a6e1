/*
 * Serves the files of an embedded index to the engine out of the module's mapping. make checks the
 * whole name table once, so the later operations look a name up and use its range without testing
 * the bounds again. The checked table, the mapping and the path sit in one immutable record that
 * clones share. Reads find a range and return either a slice that shares the mapping or a copy of
 * the bytes, while deletes and writes fail with a permission error.
 */
#include "src/search/qem_directory.h"

#include <fmt/format.h>

#include "base/bytes/byte_reader.h"
#include "base/text/unicode.h"

namespace tolvaran {
namespace {

using orvalin::IoError;
using orvalin::IoErrorKind;

// Builds the one error that delete, open_write and atomic_write return, differing only in the
// operation named. They do not look the path up first, so an unknown file name gets the same error
// as a known one.
IoError read_only_error(std::string_view operation) {
  return IoError::with_message(IoErrorKind::PermissionDenied,
                               ::fmt::format("the search index inside a module is read-only ({})", operation));
}

}  // namespace

bool is_plain_index_file_name(std::string_view name) {
  return !name.empty() && is_valid_utf8(name) && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos;
}

Result<QemDirectory> QemDirectory::make(std::filesystem::path module_path, std::shared_ptr<const MappedFile> mapping,
                                        QemFileTable files) {
  // Taken before module_path is moved into the record, since the failure messages below need it.
  const std::string shown = module_path.string();
  if (!mapping) return fail(::fmt::format("{}: the search index has no mapping", shown));
  for (const auto& [name, range] : files) {
    if (!is_plain_index_file_name(name)) {
      // The name has just failed the check and may not be valid UTF-8, so it is converted lossily;
      // the messages further down can print a name as it is.
      return fail(::fmt::format("{}: the search index names a file \"{}\" that is not a plain file name", shown, utf8_lossy(name)));
    }
    // Start and length come from the file and are tested together: a range with start 100 and
    // length 50 needs a mapping of at least 150 bytes. ModuleFileSlice and atomic_read call
    // subspan on the strength of this test.
    if (!range_fits(range.start, range.length, mapping->size())) {
      return fail(::fmt::format("{}: the search index file {} lies outside the module file", shown, name));
    }
  }
  if (!files.contains("meta.json")) return fail(::fmt::format("{}: the search index has no meta.json", shown));
  return QemDirectory(std::make_shared<const Record>(Record{std::move(module_path), std::move(mapping), std::move(files)}));
}

// Compares the whole path as text without normalising it, so "./meta.json" does not find
// "meta.json". The returned pointer points into the shared record and is valid as long as that
// record lives.
const QemFileRange* QemDirectory::find(const orvalin::Path& path) const {
  const auto it = record_->files.find(std::string_view(path.native()));
  return it == record_->files.end() ? nullptr : &it->second;
}

// Copies only the shared pointer to the record, so a clone costs the same however many files the
// table holds.
std::unique_ptr<orvalin::Directory> QemDirectory::box_clone() const { return std::make_unique<QemDirectory>(*this); }

std::string QemDirectory::fmt() const {
  return ::fmt::format("QemDirectory({}, {} files)", utf8_lossy(record_->path.native()), record_->files.size());
}

orvalin::OpenReadResult<orvalin::SharedFileHandle> QemDirectory::get_file_handle(const orvalin::Path& path) const {
  const QemFileRange* range = find(path);
  if (!range) return std::unexpected(orvalin::OpenReadError::file_does_not_exist(path));
  // The slice holds its own reference to the mapping, so a handle stays readable after this
  // directory and its clones are gone.
  auto owner = std::make_shared<const ModuleFileSlice>(record_->mapping, range->start, range->length);
  return std::make_shared<const orvalin::OwnedBytes>(std::move(owner));
}

std::expected<void, orvalin::DeleteError> QemDirectory::delete_file(const orvalin::Path& path) const {
  return std::unexpected(orvalin::DeleteError{orvalin::FileIoError{orvalin::share(read_only_error("delete")), path}});
}

// A name missing from the table is the answer false, not an error; the lookup has no failure of
// its own to report.
orvalin::OpenReadResult<bool> QemDirectory::exists(const orvalin::Path& path) const { return find(path) != nullptr; }

std::expected<orvalin::WriteHandle, orvalin::OpenWriteError> QemDirectory::open_write(const orvalin::Path& path) const {
  return std::unexpected(orvalin::OpenWriteError{orvalin::FileIoError{orvalin::share(read_only_error("write")), path}});
}

// Unlike get_file_handle this returns a copy that the caller owns, independent of the mapping.
orvalin::OpenReadResult<std::vector<std::uint8_t>> QemDirectory::atomic_read(const orvalin::Path& path) const {
  const QemFileRange* range = find(path);
  if (!range) return std::unexpected(orvalin::OpenReadError::file_does_not_exist(path));
  // Tested before the copy, so an oversized range is refused without allocating memory for it. A
  // file of exactly the limit is still read.
  if (range->length > orvalin::kMaxAtomicReadBytes)
    return std::unexpected(orvalin::OpenReadError::io(
        orvalin::IoError::with_message(orvalin::IoErrorKind::InvalidData,
                                       ::fmt::format("file is larger than {} bytes", orvalin::kMaxAtomicReadBytes)),
        path));
  const auto bytes = record_->mapping->bytes().subspan(range->start, range->length);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

orvalin::IoResult<void> QemDirectory::atomic_write(const orvalin::Path&, std::span<const std::uint8_t>) const {
  return orvalin::io_failure(read_only_error("write"));
}

std::expected<orvalin::LockGuard, orvalin::LockError> QemDirectory::acquire_lock(const orvalin::LockSpec&) const {
  // A default guard that has no lock file behind it, so two callers can hold one at the same time.
  return orvalin::LockGuard();
}

orvalin::EngineResult<orvalin::WatchHandle> QemDirectory::watch(orvalin::WatchCallback) const {
  return orvalin::WatchHandle();
}

}  // namespace tolvaran
