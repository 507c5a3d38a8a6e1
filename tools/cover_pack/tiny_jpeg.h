#pragma once
// A minimal baseline JPEG writer for generated book covers: one grey-scale component, every
// 8x8 block a flat shade (DC coefficient only), the standard DC Huffman table and a one-code
// AC table holding only end-of-block. Enough for any decoder to show a simple cover.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tolvaran::covers {

struct GreyImage {
  std::uint16_t width_blocks = 0;   // width in 8-pixel blocks, at least 1
  std::uint16_t height_blocks = 0;  // height in 8-pixel blocks, at least 1
  std::vector<std::uint8_t> shades;  // one shade per block, row by row
};

// A complete JPEG file (FF D8 ... FF D9) with `comment` in a COM segment.
std::vector<std::uint8_t> encode_grey_jpeg(const GreyImage& image, std::string_view comment);

}  // namespace tolvaran::covers
