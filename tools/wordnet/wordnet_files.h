#pragma once
// The WordNet database files as Debian installs them (data.*, index.*, *.exc, cntlist.rev), read
// into plain records. Every line is checked; a malformed line is an error naming the file and the line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tolvaran::wordnet {

// Where Debian's wordnet-base package puts the database files.
inline constexpr std::string_view kDefaultDictFolder = "/usr/share/wordnet";

// One pointer of a synset. Word numbers count from 1; 0 in both means the pointer joins whole
// synsets rather than single words.
struct Pointer {
  std::string symbol;  // "@", "~", "#m", "%p", "+", ...
  char target_pos = 'n';  // n, v, a, s or r
  std::uint32_t target_offset = 0;
  std::uint16_t source_word = 0;
  std::uint16_t target_word = 0;
};

struct Synset {
  char pos = 'n';  // n, v, a, s (adjective satellite) or r
  std::uint32_t offset = 0;
  std::uint32_t lex_file = 0;  // the lexicographer file: 27 is noun.substance (lexicographer_files.h)
  std::vector<std::string> words;  // underscores already turned into spaces, markers removed
  std::vector<std::uint32_t> lex_ids;  // one a word: tells the word's senses within one lexicographer file apart
  std::vector<Pointer> pointers;
  std::string gloss;
  std::string file;  // for messages: "data.noun"
  std::size_t line = 0;
};

// A line of an index file: a lower-case lemma and its synsets, most frequent sense first.
struct IndexEntry {
  std::string lemma;  // underscores turned into spaces
  char pos = 'n';
  std::vector<std::uint32_t> offsets;
};

// A line of an exception file: an irregular form and the lemmas it comes from.
struct ExceptionEntry {
  std::string form;
  std::vector<std::string> lemmas;
  char pos = 'n';
};

// A line of cntlist.rev: how many times the tagged texts use a sense. The sense key reads
// "lemma%ss_type:lex_filenum:lex_id:head_word:head_id" ("effect%1:19:00::").
struct SenseCount {
  std::string sense_key;
  std::uint32_t count = 0;
};

struct Dictionary {
  std::vector<Synset> synsets;  // noun, verb, adjective, adverb files in that order
  std::vector<IndexEntry> index;
  std::vector<ExceptionEntry> exceptions;
  std::vector<SenseCount> sense_counts;  // empty when the folder holds no cntlist.rev
};

// `pos` is the file's part of speech: 'n', 'v', 'a' or 'r'. Lines that begin with two spaces
// (the licence header) are skipped.
Result<void> parse_data_file(std::string_view text, std::string_view file, char pos, std::vector<Synset>& out);
Result<void> parse_index_file(std::string_view text, std::string_view file, char pos, std::vector<IndexEntry>& out);
Result<void> parse_exception_file(std::string_view text, std::string_view file, char pos,
                                  std::vector<ExceptionEntry>& out);

Result<void> parse_count_file(std::string_view text, std::string_view file, std::vector<SenseCount>& out);

// Reads data.{noun,verb,adj,adv} and index.{noun,verb,adj,adv}; the exception files and
// cntlist.rev are read when present.
Result<Dictionary> load_dictionary(const std::filesystem::path& folder);

}  // namespace tolvaran::wordnet
