// cover-pack-build <book-slugs.txt> <out.pack>
// Draws a simple grey-scale cover for every book slug in the list (one a line; blank lines and
// lines starting with "#" are skipped) and writes the cover pack that the program compiles in.
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "tools/cover_pack/cover_pack_writer.h"
#include "tools/cover_pack/tiny_jpeg.h"

namespace {

using namespace tolvaran;

constexpr std::uint16_t kCoverWidthBlocks = 6;    // 48 pixels
constexpr std::uint16_t kCoverHeightBlocks = 9;   // 72 pixels

int report(std::string_view message) {
  fmt::print(stderr, "cover-pack-build: {}\n", message);
  return 1;
}

// A cover drawn from the book's id: a background shade, a lighter title band and a spine.
covers::GreyImage draw_cover(const CoverId& id) {
  covers::GreyImage image{kCoverWidthBlocks, kCoverHeightBlocks, {}};
  const std::uint8_t background = static_cast<std::uint8_t>(40 + id[0] % 120);
  const std::uint8_t band = static_cast<std::uint8_t>(180 + id[1] % 70);
  for (std::uint16_t row = 0; row < kCoverHeightBlocks; ++row) {
    for (std::uint16_t column = 0; column < kCoverWidthBlocks; ++column) {
      std::uint8_t shade = background;
      if (column == 0) shade = static_cast<std::uint8_t>(background / 2);
      else if (row >= 2 && row <= 3) shade = band;
      else if (row == 6 && column >= 2 && column <= 3) shade = static_cast<std::uint8_t>(id[2] | 0x80);
      image.shades.push_back(shade);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: cover-pack-build <book-slugs.txt> <out.pack>\n");
    return 1;
  }
  auto list = read_whole_file(argv[1]);
  if (!list) return report(list.error().message);
  std::vector<covers::CoverImage> images;
  std::string_view rest(reinterpret_cast<const char*>(list->data()), list->size());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view slug = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    while (!slug.empty() && (slug.back() == '\r' || slug.back() == ' ')) slug.remove_suffix(1);
    if (slug.empty() || slug.starts_with('#')) continue;
    const CoverId id = cover_id_for_slug(slug);
    images.push_back({id, covers::encode_grey_jpeg(draw_cover(id), fmt::format("cover of {}", slug))});
  }
  auto pack = covers::write_cover_pack(std::move(images));
  if (!pack) return report(pack.error().message);
  if (auto written = write_file_atomically(argv[2], *pack); !written) return report(written.error().message);
  return 0;
}
