/*
 * Turns sections that are already encoded into a complete module file held in memory. Placement
 * comes first: a running offset gives each section its directory entry and its byte range, which
 * also fixes the file size. The buffer is then allocated once, zero-filled, and the header,
 * directory and section bytes are stored in place. The digest, and with a seed the signature, is
 * computed last, because it depends on the bytes written before it.
 */
#include "tools/qem_writer/module_image.h"

#include <algorithm>

#include "src/modules/module_format.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/image_patch.h"

namespace tolvaran::writer {
namespace {

// The image must already have its final size, because the file size field is taken from
// image.size() and the stores write in place.
void write_header(ByteVector& image, const HeaderDescription& header, const std::array<std::uint8_t, 16>& salt,
                  const HeaderCounts& counts, std::uint8_t flags, std::uint64_t directory_count) {
  std::copy(qem::kMagic.begin(), qem::kMagic.end(), image.begin());
  // An override changes just the length the header states; the directory offset below still
  // follows from the long or short form.
  const std::uint16_t length = header.header_length.value_or(
      static_cast<std::uint16_t>(header.long_form ? qem::kLongHeaderSize : qem::kShortHeaderSize));
  store_le(image, qem::kHeaderLengthOffset, length, 2);
  image[qem::kFlagsOffset] = flags;
  store_le(image, qem::kFileSizeOffset, image.size(), 8);
  store_le(image, qem::kDirectoryOffsetOffset, header.long_form ? qem::kLongHeaderSize : qem::kShortHeaderSize, 8);
  store_le(image, qem::kDirectoryCountOffset, directory_count, 4);
  store_le(image, qem::kDirectoryEntrySizeOffset, header.directory_entry_size, 4);
  store_le(image, qem::kFactCountOffset, counts.facts, 8);
  store_le(image, qem::kEntityCountOffset, counts.entities, 8);
  store_le(image, qem::kSourceCountOffset, counts.sources, 8);
  std::copy(salt.begin(), salt.end(), image.begin() + qem::kSaltOffset);
  store_le(image, qem::kBuildTimeOffset, header.build_time, 8);
  // In the short form the directory starts at byte 128, so writing these fields would land in its
  // first entry.
  if (!header.long_form) return;
  store_le(image, qem::kVersionMajorOffset, header.version_major, 2);
  store_le(image, qem::kVersionMinorOffset, header.version_minor, 2);
  store_le(image, qem::kVersionPatchOffset, header.version_patch, 2);
  store_le(image, qem::kDisplayTimeOffset, header.display_time, 8);
}

}  // namespace

Result<ModuleImage> assemble_image(const HeaderDescription& header, const std::array<std::uint8_t, 16>& salt,
                                   const HeaderCounts& counts, std::vector<EncodedSection> sections,
                                   const std::optional<Ed25519Seed>& seed) {
  // An entry's fields end at byte 32 (the row count is 8 bytes at 24), so a smaller stride would
  // let neighbouring entries overlap.
  if (header.directory_entry_size < qem::kDirectoryEntryReadSize) return fail("the directory entry size is below 32");
  if (sections.size() > 0xFFFFFFFFu) return fail("too many directory entries");
  const std::uint64_t directory_offset = header.long_form ? qem::kLongHeaderSize : qem::kShortHeaderSize;
  const std::uint64_t stride = header.directory_entry_size;

  ModuleImage out;
  // With the long form, three sections and 32-byte entries, the directory fills bytes 160 to 255
  // and the first section starts at 256.
  std::uint64_t next = directory_offset + stride * sections.size();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    EncodedSection& s = sections[i];
    SectionPlacement place{s.id, directory_offset + stride * i, next, s.bytes.size(), s.row_count, s.index_length,
                           std::move(s.blocks)};
    // Block offsets arrive relative to their section and become absolute here: offset 100 in a
    // section placed at 256 becomes 356. The block list was moved out of s, but s.bytes stays, as
    // the copy loop below still needs it.
    for (BlockPlacement& block : place.blocks) block.offset += next;
    next += s.bytes.size();
    out.sections.push_back(std::move(place));
  }

  const bool signing = seed.has_value();
  ByteVector& image = out.bytes;
  // Zeros cover what no store touches, such as bytes 2 to 7 of an entry and the tail of entries
  // longer than 32.
  image.assign(next + (signing ? qem::kSignatureSize : 0), 0);
  const auto flags = static_cast<std::uint8_t>(header.extra_flags | (signing ? qem::kSignedFlag : 0));
  write_header(image, header, salt, counts, flags, sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionPlacement& place = out.sections[i];
    store_le(image, place.entry_offset, place.id, 2);
    store_le(image, place.entry_offset + 8, place.offset, 8);
    store_le(image, place.entry_offset + 16, place.length, 8);
    store_le(image, place.entry_offset + 24, place.row_count, 8);
    std::copy(sections[i].bytes.begin(), sections[i].bytes.end(), image.begin() + place.offset);
  }

  auto sealed = signing ? resign(image, *seed) : refresh_digest(image);
  if (!sealed) return std::unexpected(sealed.error());
  return out;
}

}  // namespace tolvaran::writer
