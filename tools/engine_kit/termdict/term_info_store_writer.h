#pragma once
// Test kit: writes term-info stores and whole term dictionaries (FST of term ordinals, store,
// store length, version and, optionally, the kind word).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/termdict/term_info.h"

namespace orvalin::kit {

// The store of `infos`, by ordinal. Each term's postings and positions must start where the
// previous term's end within its block (the layout keeps only starts and one final end), and
// every packed field must fit 56 bits.
std::expected<std::vector<std::uint8_t>, std::string> write_term_info_store(const std::vector<TermInfo>& infos);

struct TermDictionaryInput {
  std::vector<std::vector<std::uint8_t>> terms;  // sorted, without duplicates
  std::vector<TermInfo> infos;                   // one per term
  std::uint64_t fst_version = 2;
  std::uint32_t dictionary_version = 1;
  bool with_kind_word = false;  // append the kind word 1 (the FST kind)
};

std::expected<std::vector<std::uint8_t>, std::string> write_term_dictionary(const TermDictionaryInput& input);

}  // namespace orvalin::kit
