#include "tools/cover_pack/tiny_jpeg.h"

#include <array>
#include <cstdlib>

namespace tolvaran::covers {
namespace {

// Number of DC codes of each length 1..16 and their categories (the standard luminance table).
constexpr std::array<std::uint8_t, 16> kDcCodeCounts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 12> kDcCategories = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The AC table has one code, "0", for end-of-block (symbol 0x00).
constexpr std::array<std::uint8_t, 16> kAcCodeCounts = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kEndOfBlock = 0x00;

struct Code {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};

// Canonical Huffman codes of the DC categories.
std::array<Code, 12> dc_codes() {
  std::array<Code, 12> codes{};
  std::uint16_t code = 0;
  std::size_t symbol = 0;
  for (std::uint8_t length = 1; length <= 16; ++length) {
    for (std::uint8_t i = 0; i < kDcCodeCounts[length - 1]; ++i) {
      codes[kDcCategories[symbol++]] = Code{code++, length};
    }
    code <<= 1;
  }
  return codes;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint32_t bits, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
      current_ = static_cast<std::uint8_t>(current_ << 1 | ((bits >> i) & 1));
      if (++filled_ == 8) emit();
    }
  }
  void flush() {  // pads with one bits
    while (filled_ != 0) put(1, 1);
  }

 private:
  void emit() {
    out_.push_back(current_);
    if (current_ == 0xFF) out_.push_back(0x00);  // byte stuffing
    current_ = 0;
    filled_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t current_ = 0;
  unsigned filled_ = 0;
};

void put_u16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_marker(std::vector<std::uint8_t>& out, std::uint8_t marker, std::size_t payload) {
  out.push_back(0xFF);
  out.push_back(marker);
  put_u16(out, payload + 2);
}

unsigned bit_length(unsigned value) {
  unsigned length = 0;
  while (value != 0) {
    ++length;
    value >>= 1;
  }
  return length;
}

}  // namespace

std::vector<std::uint8_t> encode_grey_jpeg(const GreyImage& image, std::string_view comment) {
  std::vector<std::uint8_t> out = {0xFF, 0xD8};
  put_marker(out, 0xFE, comment.size());  // COM
  out.insert(out.end(), comment.begin(), comment.end());

  put_marker(out, 0xDB, 65);  // DQT: table 0, 8-bit, all ones
  out.push_back(0x00);
  out.insert(out.end(), 64, 1);

  put_marker(out, 0xC0, 9);  // SOF0: 8-bit, one component, no subsampling, table 0
  out.push_back(8);
  put_u16(out, image.height_blocks * 8u);
  put_u16(out, image.width_blocks * 8u);
  out.insert(out.end(), {1, 1, 0x11, 0});

  put_marker(out, 0xC4, 1 + 16 + kDcCategories.size());  // DHT: DC table 0
  out.push_back(0x00);
  out.insert(out.end(), kDcCodeCounts.begin(), kDcCodeCounts.end());
  out.insert(out.end(), kDcCategories.begin(), kDcCategories.end());
  put_marker(out, 0xC4, 1 + 16 + 1);  // DHT: AC table 0
  out.push_back(0x10);
  out.insert(out.end(), kAcCodeCounts.begin(), kAcCodeCounts.end());
  out.push_back(kEndOfBlock);

  put_marker(out, 0xDA, 6);  // SOS: component 1 with tables 0/0, spectral 0..63
  out.insert(out.end(), {1, 1, 0x00, 0, 63, 0});

  const std::array<Code, 12> codes = dc_codes();
  BitWriter bits(out);
  int previous = 0;
  for (std::uint8_t shade : image.shades) {
    // A flat block of shade v has DC coefficient 8 * (v - 128) under the unit quantiser.
    const int dc = 8 * (int{shade} - 128);
    const int diff = dc - previous;
    previous = dc;
    const unsigned category = bit_length(static_cast<unsigned>(std::abs(diff)));
    bits.put(codes[category].bits, codes[category].length);
    const int extra = diff >= 0 ? diff : diff + (1 << category) - 1;
    bits.put(static_cast<std::uint32_t>(extra), category);
    bits.put(0, 1);  // end of block
  }
  bits.flush();
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace tolvaran::covers
