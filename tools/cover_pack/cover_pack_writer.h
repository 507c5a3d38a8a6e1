#pragma once
// Builds a cover pack (layout in src/render/cover_pack.h) from cover images and their ids.
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "src/render/cover_pack.h"

namespace tolvaran::covers {

struct CoverImage {
  CoverId id;
  std::vector<std::uint8_t> jpeg;
};

// The pack with the index sorted by id and the images back to back in id order. Fails on a
// repeated id or a pack whose offsets would not fit 32 bits.
Result<std::vector<std::uint8_t>> write_cover_pack(std::vector<CoverImage> covers);

}  // namespace tolvaran::covers
