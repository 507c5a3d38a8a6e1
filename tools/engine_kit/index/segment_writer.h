#pragma once
// One segment's files, named after its id, each with its footer.
#include <expected>
#include <string>
#include <vector>

#include "engine/schema/segment_meta.h"
#include "tools/engine_kit/index/index_kit.h"

namespace orvalin::kit {

struct SegmentFiles {
  InnerSegmentMeta meta;
  std::vector<IndexFile> files;
};

// Checks every value against its field first, so a refused segment writes nothing.
std::expected<SegmentFiles, std::string> build_segment(const Schema& schema, const TokenizerManager& tokenizers,
                                                       const IndexSettings& settings, const SegmentId& id,
                                                       const SegmentInput& input);

}  // namespace orvalin::kit
