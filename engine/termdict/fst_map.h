#pragma once
// An opened FST: an immutable map from byte-string keys, in byte order, to unsigned 64-bit
// outputs, read in place from its bytes and shared between threads.
#include <cstdint>
#include <expected>
#include <memory>

#include "engine/storage/owned_bytes.h"
#include "engine/termdict/fst_error.h"
#include "engine/termdict/fst_node.h"

namespace orvalin {

class FstMap {
 public:
  const OwnedBytes& bytes() const { return bytes_; }
  std::uint64_t version() const { return version_; }
  std::uint64_t root_address() const { return root_address_; }
  std::uint64_t fst_type() const { return fst_type_; }
  std::uint64_t key_count() const { return key_count_; }  // as stored; not relied on
  FstView view() const { return {bytes_.as_slice(), version_, root_address_}; }

 private:
  friend std::expected<FstMap, FstError> open_fst(OwnedBytes bytes);
  OwnedBytes bytes_;
  std::uint64_t version_ = 0;
  std::uint64_t root_address_ = 0;
  std::uint64_t fst_type_ = 0;
  std::uint64_t key_count_ = 0;
};

using SharedFstMap = std::shared_ptr<const FstMap>;

// Opens the FST's exact bytes. Fewer than 32 bytes, or a root that is not a readable node (a
// root of 0 is the empty key alone and needs exactly 32 bytes), is NotAnFst; a version other
// than 1 or 2 is VersionMismatch. Nothing is copied.
std::expected<FstMap, FstError> open_fst(OwnedBytes bytes);

}  // namespace orvalin
