#pragma once
// What a module file should hold, in the writer's terms: names instead of ids, texts instead
// of rows. Filled from a JSON description (description_json.h) or directly by tests.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/crypto/ed25519.h"
#include "tools/qem_writer/table_storage.h"

namespace tolvaran::writer {

struct RelationDescription {
  std::string name;
  std::vector<std::string> surfaces;  // phrases that express the relation
};

struct FactDescription {
  std::string subject;                  // entity name
  std::optional<std::string> relation;  // relation name; none is stored as -1
  std::optional<std::string> object;    // entity name
  double confidence = 1.0;              // 0..1, stored as confidence_byte() (table_rows.h)
  std::uint8_t evidence = 1;
  // Source id, written as given (it need not name a row, so tests can point past the table).
  std::optional<std::uint32_t> source;
  // Stored as vocabulary words that read back byte for byte (vocabulary.h); must be UTF-8.
  std::string statement;
};

struct SourceDescription {
  std::string title;
  std::string locator;  // web address or other reference; may be empty
};

struct GroupDescription {
  std::string statement;
  std::vector<std::size_t> members;  // indices into ModuleDescription::facts, written in this order
};

struct SummaryDescription {
  std::string key;       // e.g. "t\x1Fginger\x1Fdoes"; no NUL
  std::string document;  // JSON text, written as given
};

struct HeaderDescription {
  bool long_form = true;                      // write bytes 128..159 (versions, display time)
  std::optional<std::uint16_t> header_length;  // default: 160 long form, 128 short form
  std::uint16_t version_major = 0;
  std::uint16_t version_minor = 0;
  std::uint16_t version_patch = 0;
  std::uint64_t build_time = 0;    // offset 88
  std::uint64_t display_time = 0;  // offset 136, long form only
  // Default: derived from the content, so that identical descriptions give identical files.
  std::optional<std::array<std::uint8_t, 16>> salt;
  std::uint32_t directory_entry_size = 32;  // at least 32; the rest of a longer entry is zeros
  // OR-ed into the flags byte. Bit 0 without a signing seed flags the file as signed without
  // signing it: the digest then stops 64 bytes before the end, which the last section covers.
  std::uint8_t extra_flags = 0;
};

enum class DictionaryMode {
  kNone,     // empty section 4; statement blocks compressed without a dictionary
  kTrained,  // trained from the statement rows (raw statement bytes when zstd cannot train)
  kGiven,    // ModuleDescription::dictionary_bytes as they are
};

struct BlockSizing {
  // Rows per block by table section id; a table without an entry is cut by target_bytes.
  std::map<std::uint16_t, std::uint32_t> rows_per_block;
  // A block is closed once its uncompressed rows reach this many bytes.
  std::size_t target_bytes = 4096;
};

// A section whose stored bytes the caller supplies: replaces the writer's own section with the
// same id, or adds a directory entry after the writer's own ones.
struct RawSection {
  std::uint16_t id = 0;
  std::vector<std::uint8_t> bytes;
  std::uint64_t row_count = 0;
};

struct ModuleDescription {
  std::string metadata = "{}";  // section 1, JSON text written as given
  std::vector<RelationDescription> relations;
  // Entity names; names used by facts and aliases that are missing here are added.
  std::vector<std::string> entities;
  std::vector<std::pair<std::string, std::string>> aliases;  // surface text -> entity name; no surface twice
  std::vector<FactDescription> facts;
  std::vector<SourceDescription> sources;
  std::vector<GroupDescription> groups;
  std::vector<SummaryDescription> summaries;
  // Write sections 12 to 14 even when there are no groups or summaries (as empty tables).
  bool always_write_optional_tables = false;

  DictionaryMode dictionary = DictionaryMode::kNone;
  std::size_t dictionary_capacity = 16 * 1024;
  std::vector<std::uint8_t> dictionary_bytes;  // for DictionaryMode::kGiven

  std::optional<std::vector<std::uint8_t>> search_index;  // section 11, stored plain
  // Builds section 11 from the facts (one search document per fact) unless search_index gives it.
  bool index_facts = false;

  HeaderDescription header;
  BlockSizing blocks;
  int compression_level = 9;
  // Frame kind, level and block size of single tables; a table without an entry is compressed at
  // compression_level in blocks of blocks.target_bytes. blocks.rows_per_block still wins.
  TableStorageMap tables;
  std::optional<Ed25519Seed> signing_seed;

  // Escape hatches for damaged-file fixtures.
  std::set<std::uint16_t> omitted_sections;
  std::vector<RawSection> section_overrides;  // replace the writer's section of that id
  std::vector<RawSection> extra_sections;     // appended directory entries
};

}  // namespace tolvaran::writer
