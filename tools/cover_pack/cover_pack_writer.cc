/*
 * Orders covers by id and writes the magic, the count, an index entry of id, offset and length for
 * each cover, then the images. Offsets count from the first image byte, not from the start of the
 * pack.
 */
#include "tools/cover_pack/cover_pack_writer.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace tolvaran::covers {
namespace {

void put_u32_le(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::string hex(const CoverId& id) {
  std::string text;
  for (std::uint8_t byte : id) text += fmt::format("{:02x}", byte);
  return text;
}

}  // namespace

Result<std::vector<std::uint8_t>> write_cover_pack(std::vector<CoverImage> covers) {
  std::stable_sort(covers.begin(), covers.end(),
                   [](const CoverImage& a, const CoverImage& b) { return a.id < b.id; });
  // Sorting has put equal ids side by side, so comparing neighbours finds every repeat.
  for (std::size_t i = 1; i < covers.size(); ++i) {
    if (covers[i].id == covers[i - 1].id) return fail("cover id " + hex(covers[i].id) + " appears twice");
  }
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  if (covers.size() > kLimit) return fail("too many covers for one pack");

  std::vector<std::uint8_t> pack(kCoverPackMagic.begin(), kCoverPackMagic.end());
  put_u32_le(pack, covers.size());
  std::uint64_t offset = 0;
  for (const CoverImage& cover : covers) {
    // The sum is made in 64 bits and tested before put_u32_le, which would drop higher bits.
    // Images of 5 and 7 bytes get offsets 0 and 5.
    if (offset + cover.jpeg.size() > kLimit) return fail("cover pack images exceed 4 GiB");
    pack.insert(pack.end(), cover.id.begin(), cover.id.end());
    put_u32_le(pack, offset);
    put_u32_le(pack, cover.jpeg.size());
    offset += cover.jpeg.size();
  }
  for (const CoverImage& cover : covers) pack.insert(pack.end(), cover.jpeg.begin(), cover.jpeg.end());
  return pack;
}

}  // namespace tolvaran::covers
