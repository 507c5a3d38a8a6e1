#pragma once
// The skip index of a document store, cut into its layers:
//
//   layer count k (VInt) | k layer ends (VInt each) | layer bytes
//
// Layer i is bytes [end(i-1), end(i)) of the layer bytes, with end(0) = 0; bytes after the
// last end belong to no layer. The layers are views of the skip index bytes, not copies.
#include <memory>
#include <vector>

#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

struct SkipIndex {
  std::vector<OwnedBytes> layers;
};

using SharedSkipIndex = std::shared_ptr<const SkipIndex>;

// Errors (invalid data): "Reach end of buffer while reading VInt" for a count or end cut off; a
// layer count larger than the bytes that follow could hold; layer ends that decrease or pass
// the end of the layer bytes.
IoResult<SkipIndex> read_skip_index(OwnedBytes bytes);

}  // namespace orvalin
