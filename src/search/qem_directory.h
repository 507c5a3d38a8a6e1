#pragma once
// QemDirectory: the index files stored inside a module file, presented to the engine as a
// read-only Directory. Every file is read in place from the module's own mapping (the one the
// module reader made), so facts and index always come from one file; nothing is copied at open
// time and nothing is ever written.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/bytes/keyed_hash.h"
#include "base/error.h"
#include "base/platform/mapped_file.h"
#include "engine/storage/directory.h"
#include "engine/storage/owned_bytes.h"

namespace tolvaran {

// Where one index file lies inside the module file: absolute start and length in bytes.
struct QemFileRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// A non-empty UTF-8 name without '/' or '\\': one component, so lookups compare plain bytes.
bool is_plain_index_file_name(std::string_view name);

// File name -> range; hashed with a per-process random key, as the names come from the file.
using QemFileTable = KeyedTextMap<QemFileRange>;

// The bytes of one index file: a shared reference to the module's mapping plus a range inside it.
class ModuleFileSlice final : public orvalin::BytesOwner {
 public:
  // The range must lie inside the mapping (QemDirectory only makes such slices).
  ModuleFileSlice(std::shared_ptr<const MappedFile> mapping, std::uint64_t start, std::uint64_t length)
      : mapping_(std::move(mapping)), start_(start), length_(length) {}
  std::span<const std::uint8_t> bytes() const override { return mapping_->bytes().subspan(start_, length_); }

 private:
  std::shared_ptr<const MappedFile> mapping_;
  std::uint64_t start_;
  std::uint64_t length_;
};

class QemDirectory final : public orvalin::Directory {
 public:
  // Fails, naming the file, when a range lies outside the mapping, a name is empty, is not
  // UTF-8 or holds a separator, or the table lacks "meta.json": every operation below relies on
  // these holding.
  static Result<QemDirectory> make(std::filesystem::path module_path, std::shared_ptr<const MappedFile> mapping,
                                   QemFileTable files);

  std::unique_ptr<orvalin::Directory> box_clone() const override;
  // "QemDirectory(/modules/example.qem, 37 files)".
  std::string fmt() const override;
  orvalin::OpenReadResult<orvalin::SharedFileHandle> get_file_handle(const orvalin::Path& path) const override;
  std::expected<void, orvalin::DeleteError> delete_file(const orvalin::Path& path) const override;
  orvalin::OpenReadResult<bool> exists(const orvalin::Path& path) const override;
  std::expected<orvalin::WriteHandle, orvalin::OpenWriteError> open_write(const orvalin::Path& path) const override;
  orvalin::OpenReadResult<std::vector<std::uint8_t>> atomic_read(const orvalin::Path& path) const override;
  orvalin::IoResult<void> atomic_write(const orvalin::Path& path, std::span<const std::uint8_t> bytes) const override;
  orvalin::IoResult<void> sync_directory() const override { return {}; }
  // Granted at once: nothing ever writes this index, so there is nothing to exclude.
  std::expected<orvalin::LockGuard, orvalin::LockError> acquire_lock(const orvalin::LockSpec& lock) const override;
  // The index never changes, so the callback is dropped.
  orvalin::EngineResult<orvalin::WatchHandle> watch(orvalin::WatchCallback callback) const override;

 private:
  struct Record {
    std::filesystem::path path;
    std::shared_ptr<const MappedFile> mapping;
    QemFileTable files;
  };
  explicit QemDirectory(std::shared_ptr<const Record> record) : record_(std::move(record)) {}
  const QemFileRange* find(const orvalin::Path& path) const;

  std::shared_ptr<const Record> record_;
};

}  // namespace tolvaran
