#pragma once
// One field's term dictionary in a segment: an FST from term value bytes to term ordinals, and
// the term-info store indexed by those ordinals. Laid out in the field's slice of the .term
// file as:
//
//   FST | term-info store (I bytes) | I (u64) | dictionary version (u32, 1) | kind (u32)
//
// The kind word (1: FST, 2: SSTable) is checked and cut off before the rest is opened.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/engine_error.h"
#include "engine/storage/file_slice.h"
#include "engine/termdict/fst_map.h"
#include "engine/termdict/term_info_store.h"

namespace orvalin {

enum class DictionaryKind : std::uint32_t { Fst = 1, SSTable = 2 };

inline constexpr std::uint32_t kTermDictionaryVersion = 1;
inline constexpr std::size_t kDictionaryKindSize = 4;
inline constexpr std::size_t kTermDictionaryTailSize = 12;  // store length u64 + version u32

// "Fst" for 1, "SSTable" for any other value.
std::string fmt_dictionary_kind(std::uint32_t kind);

class TermDictionary {
 public:
  TermDictionary(SharedFstMap fst, TermInfoStore store) : fst_(std::move(fst)), store_(std::move(store)) {}

  const FstMap& fst() const { return *fst_; }
  const SharedFstMap& shared_fst() const { return fst_; }
  const TermInfoStore& term_info_store() const { return store_; }
  std::uint64_t num_terms() const { return store_.term_count(); }

 private:
  SharedFstMap fst_;
  TermInfoStore store_;
};

// Reads the kind word at the end of a field's .term slice and gives the slice without it when
// it names the FST kind.
IoResult<FileSlice> check_dictionary_kind(FileSlice term_slice);

// Opens a dictionary from its slice without the kind word. Every length is checked against
// the bytes it describes; nothing is copied and nothing proportional to the size is done.
IoResult<TermDictionary> open_term_dictionary(const FileSlice& slice);

inline DictResult<TermInfo> get_term_info(const TermDictionary& dictionary, std::uint64_t ordinal) {
  return get_term_info(dictionary.term_info_store(), ordinal);
}

// The dictionary of a field without terms (63 bytes, without the kind word), made once per
// process and shared.
FileSlice build_empty_term_dictionary();

// A damaged dictionary met while reading, as the engine reports it.
EngineError dictionary_corruption_error(DictionaryCorruption corruption);

}  // namespace orvalin
