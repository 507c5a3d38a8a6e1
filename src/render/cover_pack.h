#pragma once
// The compiled-in pack of book cover images (JPEG) and its lookup by cover id, plus the cover
// links for sources on the publisher's book site.
//
// Pack layout (integers little-endian, offsets from the start of the pack):
//   0   8       magic "QZCOVER1" (written by the pack builder; the reader does not check it)
//   8   4       entry count N
//   12  24 * N  index entries, sorted by id in ascending byte order, ids unique:
//               id (16 bytes), image offset from the image region (u32), image length (u32)
//   12 + 24 * N the image region: the JPEG files back to back
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes/byte_reader.h"

namespace tolvaran {

inline constexpr std::string_view kCoverPackMagic = "QZCOVER1";
inline constexpr std::size_t kCoverPackHeaderSize = 12;        // magic (8) + entry count (4)
inline constexpr std::size_t kCoverIndexEntrySize = 24;        // id (16) + offset (4) + length (4)
inline constexpr std::size_t kCoverIdSize = 16;

// The book site whose sources get covers, in the two accepted forms (lower case).
inline constexpr std::array<std::string_view, 2> kBookSitePrefixes = {
    "https://books.example.org/book/", "http://books.example.org/book/"};

using CoverId = std::array<std::uint8_t, kCoverIdSize>;

// The first 16 bytes of the plain BLAKE3 hash of the book's slug.
CoverId cover_id_for_slug(std::string_view slug);

// A read-only view of a cover pack. Every read stays inside the pack: a count that claims
// more entries than fit leaves the image region empty and the missing entries unread.
class CoverPack {
 public:
  explicit CoverPack(Bytes pack);

  std::uint32_t entry_count() const { return count_; }
  // The image of `id` as a view into the pack, or none when the id is absent or its entry
  // lies beyond the pack or its image beyond the image region.
  std::optional<Bytes> find(const CoverId& id) const;

 private:
  Bytes pack_;
  std::uint32_t count_ = 0;
  Bytes region_;
};

// The pack compiled into the program, indexed once on first use and shared read-only.
const CoverPack& built_in_covers();

// Lookups in the compiled-in pack.
std::optional<Bytes> find_cover(const CoverId& id);
// "/cover/" + 32 hexadecimal digits (either case) + ".jpg", exactly 43 bytes; else none.
std::optional<Bytes> serve_cover(std::string_view path);

std::optional<CoverId> parse_cover_path(std::string_view path);
std::string cover_path(const CoverId& id);  // "/cover/" + 32 lower-case hex digits + ".jpg"

// The book slug of a source address on the book site: trimmed, ASCII lower-cased, prefix
// removed, up to the first "/", "?" or "#"; none when off the site or empty.
std::optional<std::string> book_slug_from_address(std::string_view address);
// The cover link of a source address, offered only when the pack holds the book's cover.
std::optional<std::string> book_cover_link(std::string_view address);

}  // namespace tolvaran
