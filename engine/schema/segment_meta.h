#pragma once
// Segment metadata: each segment's identifier, document count and deletion record, registered
// in the index's inventory of live segment metadata for as long as a handle to it lives.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/schema/segment_id.h"

namespace orvalin {

struct DeleteMeta {
  std::uint32_t num_deleted_docs = 0;
  std::uint64_t opstamp = 0;  // names the segment's deletion file

  bool operator==(const DeleteMeta&) const = default;
};

struct InnerSegmentMeta {
  SegmentId segment_id;
  std::uint32_t max_doc = 0;
  std::optional<DeleteMeta> deletes;

  bool operator==(const InnerSegmentMeta&) const = default;
};

class SegmentMetaInventory;

// A shared handle to one registered segment record; the record leaves the inventory's live
// count when its last handle goes.
class SegmentMeta {
 public:
  const InnerSegmentMeta& inner() const { return record_->meta; }
  const SegmentId& segment_id() const { return record_->meta.segment_id; }
  std::uint32_t max_doc() const { return record_->meta.max_doc; }
  const std::optional<DeleteMeta>& deletes() const { return record_->meta.deletes; }
  // The opstamp that names the deletion file: the deletes' opstamp, or 0 without deletes.
  std::uint64_t delete_opstamp() const { return deletes() ? deletes()->opstamp : 0; }

 private:
  friend class SegmentMetaInventory;
  struct Record {
    Record(InnerSegmentMeta m, std::shared_ptr<SegmentMetaInventory> i) : meta(std::move(m)), inventory(std::move(i)) {}
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record();

    InnerSegmentMeta meta;
    std::shared_ptr<SegmentMetaInventory> inventory;
  };
  explicit SegmentMeta(std::shared_ptr<const Record> record) : record_(std::move(record)) {}

  std::shared_ptr<const Record> record_;
};

// The index's registry of live segment metadata, shared by the index, its readers and every
// SegmentMeta. Thread-safe.
class SegmentMetaInventory : public std::enable_shared_from_this<SegmentMetaInventory> {
 public:
  static std::shared_ptr<SegmentMetaInventory> create();

  SegmentMeta register_meta(InnerSegmentMeta meta);

  std::uint64_t live_count() const;
  // Entries kept, released ones included until a compaction drops them.
  std::size_t entry_count() const;
  // Blocks until `done` holds for the live count; it is checked after every change.
  void wait_until(const std::function<bool(std::uint64_t live_count)>& done) const;

 private:
  SegmentMetaInventory() = default;
  friend struct SegmentMeta::Record;
  void release();
  // Drops released entries once they are at least half of the list. Called under the lock.
  void compact();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::weak_ptr<const SegmentMeta::Record>> entries_;
  std::uint64_t live_count_ = 0;
};

// The component files of a segment, by code.
enum class SegmentFileKind : std::uint8_t {
  Postings = 0,    // ".idx"
  Positions = 1,   // ".pos"
  FastFields = 2,  // ".fast"
  FieldNorms = 3,  // ".fieldnorm"
  Terms = 4,       // ".term"
  Store = 5,       // ".store"
  Delete = 6,      // "." + deletion opstamp + ".del"
};

// The file's relative path: the segment id's 32 lower-case digits and the kind's extension.
std::filesystem::path segment_file_name(const SegmentMeta& segment, SegmentFileKind kind);

}  // namespace orvalin
