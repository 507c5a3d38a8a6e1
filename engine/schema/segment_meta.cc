#include "engine/schema/segment_meta.h"

#include <fmt/format.h>

namespace orvalin {

SegmentMeta::Record::~Record() { inventory->release(); }

std::shared_ptr<SegmentMetaInventory> SegmentMetaInventory::create() {
  return std::shared_ptr<SegmentMetaInventory>(new SegmentMetaInventory());
}

void SegmentMetaInventory::compact() {
  if (entries_.empty() || entries_.size() < 2 * live_count_) return;
  for (std::size_t i = 0; i < entries_.size();) {
    if (entries_[i].expired()) {
      entries_[i] = std::move(entries_.back());
      entries_.pop_back();
    } else {
      ++i;
    }
  }
}

SegmentMeta SegmentMetaInventory::register_meta(InnerSegmentMeta meta) {
  auto record = std::make_shared<const SegmentMeta::Record>(std::move(meta), shared_from_this());
  {
    std::lock_guard lock(mutex_);
    compact();
    entries_.push_back(record);
    ++live_count_;
  }
  changed_.notify_all();
  return SegmentMeta(std::move(record));
}

void SegmentMetaInventory::release() {
  {
    std::lock_guard lock(mutex_);
    compact();
    --live_count_;
  }
  changed_.notify_all();
}

std::uint64_t SegmentMetaInventory::live_count() const {
  std::lock_guard lock(mutex_);
  return live_count_;
}

std::size_t SegmentMetaInventory::entry_count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void SegmentMetaInventory::wait_until(const std::function<bool(std::uint64_t)>& done) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done(live_count_); });
}

std::filesystem::path segment_file_name(const SegmentMeta& segment, SegmentFileKind kind) {
  std::string name = segment.segment_id().uuid_string();
  switch (kind) {
    case SegmentFileKind::Postings: name += ".idx"; break;
    case SegmentFileKind::Positions: name += ".pos"; break;
    case SegmentFileKind::FastFields: name += ".fast"; break;
    case SegmentFileKind::FieldNorms: name += ".fieldnorm"; break;
    case SegmentFileKind::Terms: name += ".term"; break;
    case SegmentFileKind::Store: name += ".store"; break;
    case SegmentFileKind::Delete: name += fmt::format(".{}.del", segment.delete_opstamp()); break;
  }
  return name;
}

}  // namespace orvalin
