#pragma once
// The version record that every file footer carries: the engine release that wrote the file
// and the index format it used.
#include <cstdint>

namespace orvalin {

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  std::uint32_t index_format_version = 0;

  bool operator==(const Version&) const = default;
};

// The index formats this engine reads, oldest and newest; files are written in the newest.
inline constexpr std::uint32_t kOldestReadableIndexFormat = 4;
inline constexpr std::uint32_t kIndexFormatVersion = 7;

// The engine's own version, written into every footer; the release numbers are never compared.
inline constexpr Version kEngineVersion{0, 1, 0, kIndexFormatVersion};

inline constexpr bool is_readable_index_format(std::uint32_t format) {
  return format >= kOldestReadableIndexFormat && format <= kIndexFormatVersion;
}

}  // namespace orvalin
