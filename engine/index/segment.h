#pragma once
// Segment: one segment record of an index together with the index, the unit a segment reader
// opens.
#include "engine/index/index.h"
#include "engine/schema/segment_meta.h"

namespace orvalin {

struct Segment {
  SegmentMeta meta;
  Index index;
};

}  // namespace orvalin
