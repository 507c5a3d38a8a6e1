/*
 * Keeps analyzers in a map behind a reader-writer lock and hands out clones, so callers do not
 * share a token or buffers. Registering takes the lock exclusively, while lookups and counting
 * share it. The default analyzers are built by nesting: the innermost tokenizer runs first and
 * each wrapper works on its output.
 */
#include "engine/tokenizer/tokenizer_manager.h"

#include <mutex>

#include "engine/tokenizer/long_token_filter.h"
#include "engine/tokenizer/lower_caser_filter.h"
#include "engine/tokenizer/raw_tokenizer.h"
#include "engine/tokenizer/simple_tokenizer.h"
#include "engine/tokenizer/stemming_filter.h"
#include "engine/tokenizer/whitespace_tokenizer.h"

namespace orvalin {
namespace {

constexpr std::uint64_t kLongTokenLimit = 40;

// Length is tested before lower-casing, so the limit applies to the bytes as they stand in the
// text.
std::unique_ptr<Tokenizer> default_analyzer() {
  return std::make_unique<LowerCaserFilter>(
      std::make_unique<LongTokenFilter>(std::make_unique<SimpleTokenizer>(), kLongTokenLimit));
}

}  // namespace

TokenizerManager::TokenizerManager() : state_(std::make_shared<State>()) {}

void TokenizerManager::register_tokenizer(std::string_view name, std::unique_ptr<Tokenizer> analyzer) const {
  std::unique_ptr<Tokenizer> replaced;  // released after the lock
  {
    std::unique_lock guard(state_->lock);
    // A new name gets a null slot here, which leaves `replaced` empty.
    auto& slot = state_->analyzers[std::string(name)];
    replaced = std::move(slot);
    slot = std::move(analyzer);
  }
}

std::unique_ptr<Tokenizer> TokenizerManager::get(std::string_view name) const {
  std::shared_lock guard(state_->lock);
  const auto found = state_->analyzers.find(std::string(name));
  // A null analyzer that was registered reads as an unknown name, though size() still counts it.
  if (found == state_->analyzers.end() || found->second == nullptr) return nullptr;
  // Cloned under the lock, since a registration could otherwise destroy the analyzer during the
  // copy.
  return found->second->box_clone();
}

std::size_t TokenizerManager::size() const {
  std::shared_lock guard(state_->lock);
  return state_->analyzers.size();
}

TokenizerManager build_default_tokenizer_manager() {
  TokenizerManager manager;
  manager.register_tokenizer("raw", std::make_unique<RawTokenizer>());
  manager.register_tokenizer("default", default_analyzer());
  manager.register_tokenizer("en_stem",
                             std::make_unique<StemmingFilter>(default_analyzer(), StemmerLanguage::English));
  manager.register_tokenizer("whitespace", std::make_unique<WhitespaceTokenizer>());
  return manager;
}

}  // namespace orvalin
