/*
 * Exercises the cover pack as raw bytes, and the paths, identifiers and links built on it. Packs
 * come from the writer tool and are read back, whole or damaged, through CoverPack, which searches
 * a sorted index and hands out a view into the pack's memory. Later tests use the pack built into
 * the program: a book address gives a slug, the slug an identifier, the identifier a path, and the
 * path an image. The last test checks the small JPEG encoder.
 */
#include "src/render/cover_pack.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "src/render/built_in_assets.h"
#include "tools/cover_pack/cover_pack_writer.h"
#include "tools/cover_pack/tiny_jpeg.h"

namespace tolvaran {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// A pack copied into an allocation of exactly its size, so that the address sanitizer
// reports any read past its end.
class ExactPack {
 public:
  explicit ExactPack(const ByteVector& bytes)
      : size_(bytes.size()), data_(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  // The view borrows data_, so the ExactPack must outlive it and any CoverPack made from it.
  Bytes bytes() const { return Bytes(data_.get(), size_); }

 private:
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> data_;
};

CoverId id_of(std::uint8_t first, std::uint8_t last = 0) {
  CoverId id{};
  id.front() = first;
  id.back() = last;
  return id;
}

ByteVector image(char tag, std::size_t size) { return ByteVector(size, static_cast<std::uint8_t>(tag)); }

ByteVector pack_of(std::vector<covers::CoverImage> images) {
  auto pack = covers::write_cover_pack(std::move(images));
  EXPECT_TRUE(pack.has_value()) << pack.error().message;
  return pack.value_or(ByteVector{});
}

void put_u32(ByteVector& pack, std::size_t at, std::uint32_t value) { std::memcpy(pack.data() + at, &value, 4); }

// A missing image and an empty one both become an empty vector, so absence is tested by comparing
// find() with nullopt instead.
ByteVector view(std::optional<Bytes> bytes) {
  return bytes ? ByteVector(bytes->begin(), bytes->end()) : ByteVector{};
}

TEST(CoverPack, FindsStoredIdsByBinarySearch) {
  // The images are passed unsorted, so the writer has to put the index in order for the binary
  // search to work.
  const ExactPack pack(pack_of({{id_of(0x30), image('c', 3)},
                                {id_of(0x10), image('a', 1)},
                                {id_of(0x20, 0x01), image('b', 2)},
                                {id_of(0xF0), image('d', 4)}}));
  const CoverPack covers(pack.bytes());
  ASSERT_EQ(covers.entry_count(), 4u);
  EXPECT_EQ(view(covers.find(id_of(0x10))), image('a', 1));   // first entry
  EXPECT_EQ(view(covers.find(id_of(0x20, 0x01))), image('b', 2));
  EXPECT_EQ(view(covers.find(id_of(0x30))), image('c', 3));
  EXPECT_EQ(view(covers.find(id_of(0xF0))), image('d', 4));   // last entry, ends the pack
  // These fall before the first entry, between entries and after the last. id_of(0x20) and
  // id_of(0x20, 0x02) differ from the stored 0x20 entry in the last byte alone, so a search that
  // compared fewer bytes would wrongly find it.
  for (const CoverId& absent : {id_of(0x00), id_of(0x20), id_of(0x20, 0x02), id_of(0x31), id_of(0xFF, 0xFF)}) {
    EXPECT_EQ(covers.find(absent), std::nullopt);
  }
  // The image is a view into the pack, never a copy.
  EXPECT_EQ(covers.find(id_of(0xF0))->data() + 4, pack.bytes().data() + pack.bytes().size());
}

TEST(CoverPack, RefusesEntriesBeyondThePack) {
  // The damage builds up: the blocks below change the same bytes, so the third still carries the
  // length and offset written by the first two.
  ByteVector bytes = pack_of({{id_of(0x10), image('a', 5)}, {id_of(0x20), image('b', 5)}});
  // An index entry holds a 16-byte identifier, then a 4-byte offset and a 4-byte length. Twenty
  // bytes into the second entry is therefore its length, and four bytes before that its offset.
  const std::size_t second_length = kCoverPackHeaderSize + kCoverIndexEntrySize + 20;
  {
    // The region holds 5 + 5 = 10 bytes and the second image starts at 5, so a length of 6 would
    // end at 11. The first entry must still be served.
    put_u32(bytes, second_length, 6);  // one byte past the image region
    const ExactPack pack(bytes);
    EXPECT_EQ(CoverPack(pack.bytes()).find(id_of(0x20)), std::nullopt);
    EXPECT_EQ(view(CoverPack(pack.bytes()).find(id_of(0x10))), image('a', 5));
  }
  {
    // With the length still 6, a 32-bit sum would wrap to 5 and seem to lie inside the region, so
    // the bounds check must not add in 32 bits.
    put_u32(bytes, second_length - 4, 0xFFFFFFFFu);  // offset + length overflows 32 bits
    const ExactPack pack(bytes);
    EXPECT_EQ(CoverPack(pack.bytes()).find(id_of(0x20)), std::nullopt);
  }
  {
    // A count that claims more entries than the pack holds: no index read leaves the pack.
    put_u32(bytes, 8, 1000);
    const ExactPack pack(bytes);
    const CoverPack covers(pack.bytes());
    // Even 0x10 is refused, though its own entry is untouched: a false count spoils the whole
    // pack.
    for (std::uint8_t first : {0x00, 0x10, 0x20, 0x80, 0xFF}) EXPECT_EQ(covers.find(id_of(first)), std::nullopt);
  }
  for (std::size_t size : {0, 4, 11, 12, 30}) {
    const ExactPack pack(ByteVector(bytes.begin(), bytes.begin() + size));
    EXPECT_EQ(CoverPack(pack.bytes()).find(id_of(0x10)), std::nullopt) << size;
  }
}

TEST(CoverPack, ServesWellFormedCoverPathsOnly) {
  const CoverPack& covers = built_in_covers();
  ASSERT_GT(covers.entry_count(), 0u);
  const CoverId id = cover_id_for_slug("kitchen-herbs-handbook");
  const std::string path = cover_path(id);
  // That is 7 characters for "/cover/", 32 hex digits for the 16 bytes of the identifier and 4 for
  // ".jpg".
  ASSERT_EQ(path.size(), 43u);
  std::string upper = path;
  // Raises the hex digits alone, because the prefix is matched with case: "/Cover/" is among the
  // refused paths below.
  std::transform(upper.begin() + 7, upper.end() - 4, upper.begin() + 7, [](char c) { return static_cast<char>(std::toupper(c)); });

  const std::optional<Bytes> served = serve_cover(path);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(view(served), view(find_cover(id)));
  EXPECT_EQ(view(serve_cover(upper)), view(served));

  const std::string hex = path.substr(7, 32);
  const std::string refused[] = {
      path.substr(0, 42),
      path + "g",
      "/cover/" + hex + "0.jpg",
      "/cover/" + hex.substr(1) + ".jpg",
      "/cover/" + hex + ".jpeg",
      "/cover/" + hex + ".png",
      "/cover/" + hex.substr(0, 31) + "g.jpg",
      "/cover/" + hex.substr(0, 30) + "\u00E9.jpg",  // 43 bytes with a two-byte character
      "/Cover/" + hex + ".jpg",
      "/cover/" + std::string(32, '0') + ".jpg",  // well formed, not in the pack
      "",
  };
  for (const std::string& p : refused) EXPECT_EQ(serve_cover(p), std::nullopt) << p;
}

TEST(CoverPack, BuiltInImagesAreCompleteJpegFilesBackToBack) {
  const Bytes pack = built_in_cover_pack();
  ASSERT_GE(pack.size(), kCoverPackHeaderSize);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(pack.data()), 8), kCoverPackMagic);
  const std::uint32_t count = built_in_covers().entry_count();
  std::uint64_t expected_offset = 0;
  std::optional<CoverId> previous;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = pack.data() + kCoverPackHeaderSize + i * kCoverIndexEntrySize;
    CoverId id;
    std::copy_n(entry, id.size(), id.begin());
    if (previous) {
      // Strictly rising order rules out duplicates as well as disorder; the binary search relies
      // on it.
      EXPECT_LT(*previous, id);
    }
    previous = id;
    // Offsets count from the start of the image region, and each must equal the summed lengths so
    // far, so images neither overlap nor leave gaps.
    EXPECT_EQ(load_u32_le(entry + 16), expected_offset);
    const std::optional<Bytes> jpeg = find_cover(id);
    ASSERT_TRUE(jpeg.has_value());
    ASSERT_GE(jpeg->size(), 4u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ((*jpeg)[jpeg->size() - 2], 0xFF);
    EXPECT_EQ((*jpeg)[jpeg->size() - 1], 0xD9);
    expected_offset += jpeg->size();
  }
  EXPECT_EQ(kCoverPackHeaderSize + count * kCoverIndexEntrySize + expected_offset, pack.size());
}

TEST(CoverIds, AreTheFirstBytesOfTheSlugsBlake3Hash) {
  const CoverId empty = cover_id_for_slug("");
  EXPECT_EQ(cover_path(empty), "/cover/af1349b9f5f9a1a6a0404dea36dcc949.jpg");
  EXPECT_EQ(parse_cover_path(cover_path(empty)), empty);
}

TEST(BookCoverLinks, DeriveTheSlugFromTheBookSiteAddress) {
  // The slug ends at the first "/", "?" or "#" after "/book/" and is put in lower case; an empty
  // slug gives nothing.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"https://books.example.org/book/the-quiet-heart", "the-quiet-heart"},
      {"  HTTP://Books.Example.ORG/book/The-Quiet-Heart/chapter-2?page=3 ", "the-quiet-heart"},
      {"https://books.example.org/book/seeds?x#y", "seeds"},
      {"https://books.example.org/book/seeds#y/z", "seeds"},
      {"https://books.example.org/book/", std::nullopt},
      {"https://books.example.org/book//x", std::nullopt},
      {"https://books.example.org/books/seeds", std::nullopt},
      {"ftp://books.example.org/book/seeds", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [address, slug] : cases) EXPECT_EQ(book_slug_from_address(address), slug) << address;

  EXPECT_EQ(book_cover_link("https://books.example.org/book/kitchen-herbs-handbook"),
            cover_path(cover_id_for_slug("kitchen-herbs-handbook")));
  // A well-formed address is not enough: a book whose cover is not in the pack gets no link.
  EXPECT_EQ(book_cover_link("https://books.example.org/book/a-book-without-a-cover"), std::nullopt);
}

TEST(TinyJpeg, WritesACompleteBaselineFile) {
  // Shades chosen so that entropy-coded bytes include 0xFF, which must be stuffed.
  covers::GreyImage picture{2, 1, {255, 0}};
  const ByteVector jpeg = covers::encode_grey_jpeg(picture, "cover");
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  // The baseline frame header: length 11, 8 bits a sample, height 8, width 16, one component. The
  // 2 by 1 picture thus becomes 16 by 8, one 8 by 8 block for each shade.
  const std::uint8_t sof[] = {0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 8, 0x00, 16, 1};
  EXPECT_NE(std::search(jpeg.begin(), jpeg.end(), std::begin(sof), std::end(sof)), jpeg.end());
  // After the scan header, every 0xFF is stuffed (followed by 0x00) up to the end marker.
  const std::uint8_t sos[] = {0xFF, 0xDA};
  auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(sos), std::end(sos)) + 2 + 12;
  for (; at < jpeg.end() - 2; ++at) {
    if (*at == 0xFF) {
      // Steps onto the stuffed zero as well, so a pair is judged once. An unstuffed 0xFF would be
      // read as the start of a marker.
      EXPECT_EQ(*++at, 0x00);
    }
  }
}

}  // namespace
}  // namespace tolvaran
