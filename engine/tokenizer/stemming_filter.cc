/*
 * Passes each token of the wrapped stream through a stemming routine chosen once, when the stream
 * is opened. Only the text changes: the offsets still span the unstemmed word. Nothing here
 * lower-cases, so an inner filter has to do that first.
 */
#include "engine/tokenizer/stemming_filter.h"

#include <optional>
#include <string>

#include "base/text/snowball_stemmer.h"
#include "engine/tokenizer/filter_stream.h"

namespace orvalin {
namespace {

using StemRoutine = std::optional<std::string_view> (*)(std::string_view);

StemRoutine stem_routine(StemmerLanguage language) {
  switch (language) {
    case StemmerLanguage::English:
      return &tolvaran::snowball_english_stem;
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; English
  // then stands in, so the routine is never null.
  return &tolvaran::snowball_english_stem;
}

class StemmingStream final : public FilterStream {
 public:
  StemmingStream(std::unique_ptr<TokenStream> inner, StemRoutine stem) : FilterStream(std::move(inner)), stem_(stem) {}

  bool advance() override {
    if (!inner_->advance()) return false;
    std::string& text = inner_->token_mut().text;
    const auto stem = stem_(text);
    // A word the stemmer leaves as it is (or cannot stem) keeps its text untouched.
    if (stem && *stem != text) {
      // The stem is a view, so it is copied before `text` changes; the swap leaves the old buffer
      // for the next stem.
      spare_.assign(*stem);
      text.swap(spare_);
    }
    return true;
  }

 private:
  StemRoutine stem_;
  std::string spare_;
};

}  // namespace

std::unique_ptr<TokenStream> StemmingFilter::token_stream(std::string_view text) {
  return std::make_unique<StemmingStream>(inner_->token_stream(text), stem_routine(language_));
}

std::unique_ptr<Tokenizer> StemmingFilter::box_clone() const {
  return std::make_unique<StemmingFilter>(inner_->box_clone(), language_);
}

}  // namespace orvalin
