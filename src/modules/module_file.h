#pragma once
// One opened module file: header facts, decoded small sections, table block indexes, and the
// block cache that row lookups share between threads.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/compress/zstd.h"
#include "base/crypto/blake3.h"
#include "base/error.h"
#include "base/platform/mapped_file.h"
#include "base/sync/brief_lock.h"
#include "src/json/json_document.h"
#include "src/modules/module_format.h"
#include "src/modules/module_key.h"
#include "src/modules/module_serials.h"
#include "src/modules/module_table.h"
#include "src/modules/table_block.h"

namespace tolvaran {

enum class ModuleSignatureStatus : std::uint8_t {
  kUnchecked = 0,
  kVerified = 1,
  kUnsigned = 2,
  kNotSignedByPublisher = 3,
  kModifiedOrDamaged = 4,
};

// "verified", "unsigned", "not signed by the publisher", "modified or damaged"; empty for unchecked.
std::string_view signature_status_text(ModuleSignatureStatus status);

// How many dictionary contexts the calling thread has made: each copies a module's dictionary,
// so a thread that reads blocks of a few modules in turn should make one for each.
std::uint64_t dictionary_contexts_made_on_this_thread();

class ModuleFile {
 public:
  // `text_dictionary` (possibly empty) is what the statement table's blocks were compressed with.
  explicit ModuleFile(std::vector<std::uint8_t> text_dictionary = {}) : text_dictionary_(std::move(text_dictionary)) {}
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;
  ~ModuleFile() { close_module_serial(serial); }

  // Unique among the modules this process opens: names the module in per-thread caches, which
  // let go of what they hold under it once the module is gone.
  const std::uint64_t serial = open_module_serial();

  std::shared_ptr<const MappedFile> mapping;
  std::filesystem::path path;
  std::string version_text;
  std::string build_date;
  std::vector<std::string> relation_names;
  std::vector<std::vector<std::string>> relation_surfaces;
  std::string vocabulary_bytes;
  // Byte ranges of the words present in vocabulary_bytes; word number w (from 1) is entry w - 1.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> vocabulary_spans;
  // The word count the vocabulary declares; words past vocabulary_spans read as empty.
  std::uint32_t vocabulary_word_count = 0;
  std::array<std::optional<ModuleTable>, qem::kTableCount> tables;
  JsonDocument metadata;  // ends without allocating on whichever thread lets the module go
  std::uint64_t fact_count = 0;
  std::uint64_t entity_count = 0;
  std::uint64_t source_count = 0;
  std::uint64_t build_time = 0;
  Key32 section_key{};
  bool is_signed = false;

  // Word number w (from 1); empty for 0, for numbers past the declared count and for declared
  // words that the vocabulary does not hold.
  std::string_view vocabulary_word(std::uint32_t number) const;

  const ModuleTable* table(qem::TableSlot slot) const { return tables[slot] ? &*tables[slot] : nullptr; }

  ModuleSignatureStatus signature_status() const {
    return static_cast<ModuleSignatureStatus>(signature_status_.load(std::memory_order_acquire));
  }
  void set_signature_status(ModuleSignatureStatus status) const {
    signature_status_.store(static_cast<std::uint8_t>(status), std::memory_order_release);
  }

  // Decompresses a deciphered framed buffer, with the module's dictionary or without, into
  // `out` without zeroing it first (see decompress_framed_into). Each thread decompresses with
  // contexts of its own, so threads that read one module decompress side by side. `watch` sees
  // the output as it grows and may stop it. False when the block reads as none.
  bool decompress_block_into(std::span<const std::uint8_t> framed, bool with_dictionary, DecodedBytes& out,
                             const ZstdDecompressor::Watch& watch = {}) const;

  // True for the first call only, so that a module whose blocks fail to decode is reported
  // once, at its first such block.
  bool first_block_failure() const { return !block_failure_seen_.exchange(true, std::memory_order_relaxed); }

  BriefLock& cache_lock() const { return cache_lock_; }
  BlockCache& block_cache() const { return block_cache_; }

 private:
  // Runs `use` with the calling thread's context of the kind asked for, made when the thread
  // has none yet; false when none can be made.
  template <class Use>
  bool with_context(bool with_dictionary, Use&& use) const;

  std::vector<std::uint8_t> text_dictionary_;
  mutable BriefLock cache_lock_;
  mutable BlockCache block_cache_;
  mutable std::atomic<std::uint8_t> signature_status_{0};
  mutable std::atomic<bool> block_failure_seen_{false};
};

using ModuleHandle = std::shared_ptr<const ModuleFile>;

// Maps and checks a .qem file and decodes its small sections and table indexes. Every error
// text but "zstd: {}" begins with the path.
Result<ModuleHandle> open_module(const std::filesystem::path& path, const ModuleKey& key);

// Unix seconds as "YYYY-MM-DD" (UTC, proleptic Gregorian); empty for 0.
std::string format_unix_date(std::uint64_t seconds);
// Today's date in UTC from the system clock, as format_unix_date writes it.
std::string format_current_date();

std::vector<std::string> parse_relation_names(const nlohmann::ordered_json& names);
std::vector<std::vector<std::string>> parse_relation_surfaces(const nlohmann::ordered_json& surfaces);

}  // namespace tolvaran
