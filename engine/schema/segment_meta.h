#pragma once
// Segment metadata: each segment's identifier, document count and deletion record, registered
// in the index's inventory of live segment metadata for as long as a handle to it lives.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/schema/segment_id.h"
#include "engine/storage/live_object_inventory.h"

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

// The index's registry of live segment metadata, shared by the index, its readers and every
// SegmentMeta. Thread-safe.
using SegmentMetaInventory = LiveObjectInventory<InnerSegmentMeta>;

// A shared handle to one registered segment record; the record leaves the inventory's live
// count when its last handle goes.
class SegmentMeta {
 public:
  explicit SegmentMeta(TrackedObject<InnerSegmentMeta> tracked) : tracked_(std::move(tracked)) {}

  const InnerSegmentMeta& inner() const { return tracked_.value(); }
  const SegmentId& segment_id() const { return inner().segment_id; }
  std::uint32_t max_doc() const { return inner().max_doc; }
  const std::optional<DeleteMeta>& deletes() const { return inner().deletes; }
  // The opstamp that names the deletion file: the deletes' opstamp, or 0 without deletes.
  std::uint64_t delete_opstamp() const { return deletes() ? deletes()->opstamp : 0; }

 private:
  TrackedObject<InnerSegmentMeta> tracked_;
};

// Registers `meta` in `inventory` and gives the first handle to it.
inline SegmentMeta register_segment_meta(SegmentMetaInventory& inventory, InnerSegmentMeta meta) {
  return SegmentMeta(inventory.track(std::move(meta)));
}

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
