#pragma once
// A composite file holds one part per field, one after another, followed by a table of where
// each part starts:
//
//   parts (D bytes) | VInt n, then n × (VInt start delta, u32 LE field, VInt index) | K (u32 LE)
//
// K is the table's length. Part i runs from its start to the next part's start; the last part
// ends at D, where the table begins. Opening reads the table only.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/storage/file_slice.h"

namespace orvalin {

class CompositeFile {
 public:
  // An empty composite file: no parts, an empty data slice.
  CompositeFile() : data_(FileSlice::empty_file_slice()) {}

  // The part (field, 0), or nothing when the table has no such entry.
  std::optional<FileSlice> open_composite_field(std::uint32_t field) const { return open_part(field, 0); }
  std::optional<FileSlice> open_part(std::uint32_t field, std::uint64_t index) const;

  const FileSlice& data() const { return data_; }

 private:
  friend IoResult<CompositeFile> open_composite_file(const FileSlice& file);

  struct PartKey {
    std::uint32_t field;
    std::uint64_t index;
    bool operator==(const PartKey&) const = default;
  };
  struct PartKeyHash {
    std::size_t operator()(const PartKey& key) const {
      return std::hash<std::uint64_t>()(key.index * 0x9E3779B97F4A7C15ull ^ key.field);
    }
  };

  CompositeFile(FileSlice data, std::unordered_map<PartKey, std::pair<std::size_t, std::size_t>, PartKeyHash> offsets)
      : data_(std::move(data)), offsets_(std::move(offsets)) {}

  FileSlice data_;
  std::unordered_map<PartKey, std::pair<std::size_t, std::size_t>, PartKeyHash> offsets_;
};

// Reads the table. Damage (a table that runs out, starts that decrease or pass the parts'
// end, a table length beyond the file) is an I/O error; no part is read.
IoResult<CompositeFile> open_composite_file(const FileSlice& file);

inline std::optional<FileSlice> open_composite_field(const CompositeFile& file, std::uint32_t field) {
  return file.open_composite_field(field);
}

}  // namespace orvalin
