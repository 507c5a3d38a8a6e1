#include "engine/termdict/fst_map.h"

#include "engine/termdict/fst_format.h"

namespace orvalin {
namespace {

std::unexpected<FstError> not_an_fst() { return std::unexpected(FstError{FstFormatError{FstFormatError::NotAnFst{}}}); }

}  // namespace

std::expected<FstMap, FstError> open_fst(OwnedBytes bytes) {
  const tolvaran::Bytes data = bytes.as_slice();
  if (data.size() < kFstMinSize) return not_an_fst();
  const std::uint64_t version = tolvaran::load_u64_le(data.data());
  if (version == 0 || version > kFstVersion) {
    return std::unexpected(FstError{FstFormatError{FstFormatError::VersionMismatch{kFstVersion, version}}});
  }
  FstMap map;
  map.version_ = version;
  map.fst_type_ = tolvaran::load_u64_le(data.data() + 8);
  map.key_count_ = tolvaran::load_u64_le(data.data() + data.size() - 16);
  map.root_address_ = tolvaran::load_u64_le(data.data() + data.size() - 8);
  if (map.root_address_ == 0 && data.size() != kFstMinSize) return not_an_fst();
  // The root is read by every lookup and walk; one that does not decode is no FST at all.
  if (!read_fst_node(data, version, map.root_address_)) return not_an_fst();
  map.bytes_ = std::move(bytes);
  return map;
}

}  // namespace orvalin
