#pragma once
// Byte layout of a .qem module file: header fields, section ids and limits.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvaran::qem {

inline constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'E', 'M', 'O', 'D', '2', 0, 0};
inline constexpr std::array<std::uint8_t, 8> kOldMagic = {'Q', 'E', 'M', 'O', 'D', '1', 0, 0};

inline constexpr std::size_t kShortHeaderSize = 128;
inline constexpr std::size_t kLongHeaderSize = 160;  // long form: file and header length both at least this

// Header field offsets.
inline constexpr std::size_t kHeaderLengthOffset = 10;
inline constexpr std::size_t kFlagsOffset = 12;
inline constexpr std::uint8_t kSignedFlag = 0x01;
inline constexpr std::size_t kFileSizeOffset = 16;
inline constexpr std::size_t kDirectoryOffsetOffset = 24;
inline constexpr std::size_t kDirectoryCountOffset = 32;
inline constexpr std::size_t kDirectoryEntrySizeOffset = 36;
inline constexpr std::size_t kFactCountOffset = 40;
inline constexpr std::size_t kEntityCountOffset = 48;
inline constexpr std::size_t kSourceCountOffset = 64;
inline constexpr std::size_t kSaltOffset = 72;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kBuildTimeOffset = 88;
inline constexpr std::size_t kDigestOffset = 96;
inline constexpr std::size_t kDigestSize = 32;
inline constexpr std::size_t kVersionMajorOffset = 128;
inline constexpr std::size_t kVersionMinorOffset = 130;
inline constexpr std::size_t kVersionPatchOffset = 132;
inline constexpr std::size_t kDisplayTimeOffset = 136;

inline constexpr std::size_t kSignatureSize = 64;  // Ed25519 signature at the end of a signed file

// Directory entry: id (2), reserved (6), offset (8), length (8), row count (8); only the first
// 32 bytes of an entry are read, whatever the stride.
inline constexpr std::size_t kDirectoryEntryReadSize = 32;

enum SectionId : std::uint16_t {
  kMetadataSection = 1,
  kRelationsSection = 2,
  kVocabularySection = 3,
  kDictionarySection = 4,
  kStatementSection = 5,
  kFactSection = 6,
  kSourceSection = 7,
  kEntityNameSection = 8,
  kSurfaceSection = 9,
  kIdListSection = 10,
  kSearchIndexSection = 11,
  kGroupKeySection = 12,
  kGroupSection = 13,
  kSummarySection = 14,
};

// A module's nine tables by slot; slots 6 to 8 are optional.
enum TableSlot : std::size_t {
  kStatementTable = 0,
  kFactTable = 1,
  kSourceTable = 2,
  kEntityNameTable = 3,
  kSurfaceTable = 4,
  kIdListTable = 5,
  kGroupKeyTable = 6,
  kGroupTable = 7,
  kSummaryTable = 8,
};
inline constexpr std::size_t kTableCount = 9;
inline constexpr std::array<std::uint16_t, kTableCount> kTableSectionIds = {5, 6, 7, 8, 9, 10, 12, 13, 14};

// Largest declared decompressed size of a section, index or block (256 MiB).
inline constexpr std::uint32_t kMaxDeclaredSize = 0x10000000;
// Block number of the keystream of a whole section or of a table's block index.
inline constexpr std::uint32_t kWholeSectionStream = 0xFFFFFFFF;
// A fact row needs at least this many bytes of its block (1 subject byte + 12 column bytes).
inline constexpr std::size_t kMinFactRowBytes = 13;

inline constexpr std::uint32_t kNoEntity = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoSource = 0xFFFFFFFF;

}  // namespace tolvaran::qem
