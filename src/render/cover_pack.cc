/*
 * Connects book addresses and cover paths with images in a packed, sorted index. An address is
 * reduced to a slug, the slug is hashed to an id, and a link is made only if the index holds that
 * id. Serving goes the other way, from a path back to the id and then to the image bytes. Images
 * are returned as views into the pack, without copying.
 */
#include "src/render/cover_pack.h"

#include <algorithm>
#include <cstring>

#include "base/text/hex.h"
#include "base/text/ascii.h"
#include "base/crypto/blake3.h"
#include "base/text/unicode.h"
#include "src/render/built_in_assets.h"

namespace tolvaran {
namespace {

constexpr std::size_t kCountOffset = 8;
// This offset and the next count from the start of an index entry, not of the pack; the 16-byte id
// comes before them.
constexpr std::size_t kEntryOffsetField = 16;
constexpr std::size_t kEntryLengthField = 20;
constexpr std::string_view kCoverPathPrefix = "/cover/";
constexpr std::string_view kCoverPathSuffix = ".jpg";
constexpr std::size_t kCoverPathSize = 43;  // prefix (7) + 32 hex digits + suffix (4)

}  // namespace

// The slug is hashed byte for byte, so a different letter case gives a different id;
// book_slug_from_address lower-cases first.
CoverId cover_id_for_slug(std::string_view slug) {
  const Digest32 digest = blake3_hash(
      Bytes(reinterpret_cast<const std::uint8_t*>(slug.data()), slug.size()));
  CoverId id;
  std::copy_n(digest.begin(), id.size(), id.begin());
  return id;
}

// Only a view is kept, so the pack's bytes must outlive this object.
CoverPack::CoverPack(Bytes pack) : pack_(pack) {
  count_ = read_u32_le(pack, kCountOffset).value_or(0);
  // Computed in 64 bits, because a large count times 24 would overflow 32. Two entries put the
  // images at 12 + 48 = 60.
  const std::uint64_t region_start =
      kCoverPackHeaderSize + std::uint64_t{count_} * kCoverIndexEntrySize;
  if (region_start <= pack.size()) region_ = pack.subspan(region_start);
}

std::optional<Bytes> CoverPack::find(const CoverId& id) const {
  std::uint32_t lo = 0;
  std::uint32_t hi = count_;
  while (lo < hi) {
    // Written this way because lo + hi could overflow 32 bits.
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint64_t entry = kCoverPackHeaderSize + std::uint64_t{mid} * kCoverIndexEntrySize;
    // The count comes from the pack and may claim too much, so each entry is checked before it is
    // read.
    if (!range_fits(entry, kCoverIndexEntrySize, pack_.size())) return std::nullopt;
    // memcmp compares unsigned bytes, the same order the index is sorted in; the search depends on
    // that.
    const int order = std::memcmp(pack_.data() + entry, id.data(), id.size());
    if (order > 0) {
      hi = mid;
    } else if (order < 0) {
      lo = mid + 1;
    } else {
      const std::uint32_t offset = load_u32_le(pack_.data() + entry + kEntryOffsetField);
      const std::uint32_t length = load_u32_le(pack_.data() + entry + kEntryLengthField);
      // The offset counts from the image region, so it is checked against that region and not the
      // whole pack.
      if (!range_fits(offset, length, region_.size())) return std::nullopt;
      return region_.subspan(offset, length);
    }
  }
  return std::nullopt;
}

const CoverPack& built_in_covers() {
  static const CoverPack covers(built_in_cover_pack());
  return covers;
}

std::optional<Bytes> find_cover(const CoverId& id) { return built_in_covers().find(id); }

std::optional<CoverId> parse_cover_path(std::string_view path) {
  // The exact size leaves precisely 32 characters between prefix and suffix for the decoding
  // below.
  if (path.size() != kCoverPathSize || !path.starts_with(kCoverPathPrefix) ||
      !path.ends_with(kCoverPathSuffix)) {
    return std::nullopt;
  }
  const std::string_view hex = path.substr(kCoverPathPrefix.size(), 2 * kCoverIdSize);
  CoverId id;
  if (!decode_hex(hex, id)) return std::nullopt;
  return id;
}

std::optional<Bytes> serve_cover(std::string_view path) {
  const std::optional<CoverId> id = parse_cover_path(path);
  if (!id) return std::nullopt;
  return find_cover(*id);
}

std::string cover_path(const CoverId& id) {
  std::string path(kCoverPathPrefix);
  path += encode_hex_lower(id);
  path.append(kCoverPathSuffix);
  return path;
}

std::optional<std::string> book_slug_from_address(std::string_view address) {
  std::string lowered(trim_white_space(address));
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
  for (std::string_view prefix : kBookSitePrefixes) {
    if (!lowered.starts_with(prefix)) continue;
    std::string slug = lowered.substr(prefix.size());
    // Without a delimiter the search gives npos, and the minimum keeps the whole slug;
    // "my-book/reviews" is cut to "my-book".
    slug.resize(std::min(slug.size(), slug.find_first_of("/?#")));
    if (slug.empty()) return std::nullopt;
    return slug;
  }
  return std::nullopt;
}

std::optional<std::string> book_cover_link(std::string_view address) {
  const std::optional<std::string> slug = book_slug_from_address(address);
  if (!slug) return std::nullopt;
  const CoverId id = cover_id_for_slug(*slug);
  if (!find_cover(id)) return std::nullopt;
  return cover_path(id);
}

}  // namespace tolvaran
