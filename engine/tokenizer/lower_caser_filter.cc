/*
 * Lower-cases the wrapped stream's token, choosing for each token between a byte loop for pure
 * ASCII and a decoding pass for the rest. The decoding pass writes into a spare string that
 * belongs to the filter, not the stream, so its capacity carries over from one text to the next.
 */
#include "engine/tokenizer/lower_caser_filter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text/char_case.h"
#include "base/text/unicode.h"
#include "engine/tokenizer/filter_stream.h"

namespace orvalin {
namespace {

constexpr std::size_t kSpareCapacity = 50;

bool is_all_ascii(const std::string& text) {
  const char* data = text.data();
  std::size_t i = 0;
  // Tests eight bytes at once: the mask picks the top bit of each, so byte order does not matter,
  // and memcpy allows any alignment.
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
  }
  return true;
}

class LowerCaserStream final : public FilterStream {
 public:
  LowerCaserStream(std::unique_ptr<TokenStream> inner, std::string& spare)
      : FilterStream(std::move(inner)), spare_(spare) {}

  bool advance() override {
    if (!inner_->advance()) return false;
    std::string& text = inner_->token_mut().text;
    if (is_all_ascii(text)) {
      for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      return true;
    }
    // After an earlier swap the spare holds an old token's text, which must go before appending.
    spare_.clear();
    if (spare_.capacity() < kSpareCapacity) spare_.reserve(kSpareCapacity);
    for (std::size_t pos = 0; pos < text.size();) {
      const tolvaran::DecodedChar decoded = tolvaran::decode_utf8(text, pos);
      // The mapping can change the byte length, and one character may become several, so writing
      // over `text` while reading it would not work.
      tolvaran::append_full_lower_case(spare_, decoded.code_point);
      pos += decoded.length;
    }
    text.swap(spare_);
    return true;
  }

 private:
  std::string& spare_;
};

}  // namespace

std::unique_ptr<TokenStream> LowerCaserFilter::token_stream(std::string_view text) {
  auto inner = inner_->token_stream(text);
  spare_.clear();
  return std::make_unique<LowerCaserStream>(std::move(inner), spare_);
}

std::unique_ptr<Tokenizer> LowerCaserFilter::box_clone() const {
  auto copy = std::make_unique<LowerCaserFilter>(inner_->box_clone());
  copy->spare_ = spare_;
  return copy;
}

}  // namespace orvalin
