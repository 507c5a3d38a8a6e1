/*
 * Builds a component's file name from the segment id and an extension chosen by kind, without
 * touching the file system.
 */
#include "engine/schema/segment_meta.h"

#include <fmt/format.h>

namespace orvalin {

std::filesystem::path segment_file_name(const SegmentMeta& segment, SegmentFileKind kind) {
  std::string name = segment.segment_id().uuid_string();
  switch (kind) {
    case SegmentFileKind::Postings: name += ".idx"; break;
    case SegmentFileKind::Positions: name += ".pos"; break;
    case SegmentFileKind::FastFields: name += ".fast"; break;
    case SegmentFileKind::FieldNorms: name += ".fieldnorm"; break;
    case SegmentFileKind::Terms: name += ".term"; break;
    case SegmentFileKind::Store: name += ".store"; break;
    // Deletions with opstamp 7 end in ".7.del", so a new opstamp gives a new file name.
    case SegmentFileKind::Delete: name += fmt::format(".{}.del", segment.delete_opstamp()); break;
  }
  return name;
}

}  // namespace orvalin
