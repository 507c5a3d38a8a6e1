#pragma once
// What a lookup found for some words, kept by one thread for the modules open: the walks and
// searches over the modules' links read dozens of facts, and the same everyday words come back
// question after question. Each thread keeps its own, so nothing is shared.
#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "src/modules/knowledge_base.h"
#include "src/modules/module_serials.h"

namespace tolvaran {

template <typename Value>
class KeptByWords {
 public:
  explicit KeptByWords(std::size_t most) : most_(most) {}

  // The value kept for the words under the modules of `base`, made by `make` when none is. All
  // is let go when a module closes or `most` values are kept.
  template <typename Make>
  Value get(const KnowledgeBase& base, std::span<const std::string> words, Make&& make) {
    if (closings_.changed() || values_.size() >= most_) values_.clear();
    std::string key = key_of(base, words);
    if (const auto found = values_.find(key); found != values_.end()) return found->second;
    Value value = std::forward<Make>(make)();
    values_.emplace(std::move(key), value);
    return value;
  }

 private:
  // The modules by their serials, then the words: what is kept names modules by their place in
  // the base, so one set of modules in one order makes one key.
  static std::string key_of(const KnowledgeBase& base, std::span<const std::string> words) {
    std::string key;
    for (const ModuleHandle& module : base.modules) {
      key += std::to_string(module ? module->serial : 0);
      key += ',';
    }
    for (const std::string& word : words) {
      key += ' ';
      key += word;
    }
    return key;
  }

  std::size_t most_;
  ModuleClosings closings_;
  std::unordered_map<std::string, Value> values_;
};

}  // namespace tolvaran
