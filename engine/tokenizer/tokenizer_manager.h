#pragma once
// The registry of named analyzers that text fields refer to by name.
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/tokenizer/token.h"

namespace orvalin {

// A shared handle: copies refer to the same map. Names are exact bytes (case-sensitive).
class TokenizerManager {
 public:
  TokenizerManager();

  // Registers `analyzer` under `name`, replacing (and releasing) any analyzer of that name.
  void register_tokenizer(std::string_view name, std::unique_ptr<Tokenizer> analyzer) const;
  // A copy of the analyzer registered under `name`, or null. The copy is the caller's, so it
  // can open a stream while other threads use the registry.
  std::unique_ptr<Tokenizer> get(std::string_view name) const;
  std::size_t size() const;

 private:
  struct State {
    mutable std::shared_mutex lock;
    std::unordered_map<std::string, std::unique_ptr<Tokenizer>> analyzers;
  };
  std::shared_ptr<State> state_;
};

// "raw": the whole text; "default": simple tokens under 40 bytes, lower-cased; "en_stem": as
// "default", then English stems; "whitespace": runs between ASCII white space.
TokenizerManager build_default_tokenizer_manager();

}  // namespace orvalin
