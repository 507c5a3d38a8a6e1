#pragma once
// Base of the tokenizers that write their streams' tokens into a token of their own.
#include <memory>

#include "engine/tokenizer/token.h"

namespace orvalin {

// `Derived` is the tokenizer itself; a copy gets its own token along with the settings.
template <class Derived>
class TokenOwningTokenizer : public Tokenizer {
 public:
  std::unique_ptr<Tokenizer> box_clone() const final {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  Token token_;
};

}  // namespace orvalin
