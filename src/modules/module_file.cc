/*
 * Maps a module file, checks its header, and turns its small sections and table indexes into one
 * ModuleFile, handed out as const. Control runs from header to directory to sections, and the
 * ModuleFile is made only after each step that can refuse the file has passed. Threads later give
 * it deciphered blocks to decompress; the contexts for that belong to the thread, which finds a
 * module's dictionary context again by the module's serial.
 */
#include "src/modules/module_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "src/json/bounded_json.h"
#include "src/modules/json_members.h"
#include "src/modules/section_codec.h"
#include "src/modules/section_reader.h"

namespace tolvaran {
namespace {

bool has_magic(Bytes bytes, const std::array<std::uint8_t, 8>& magic) {
  return std::equal(magic.begin(), magic.end(), bytes.begin());
}

// A document that ends without allocating: a module can be opened on a download's thread and
// let go on any worker's.
Result<JsonDocument> parse_json_section(const std::vector<std::uint8_t>& bytes, std::string_view path_text,
                                        std::string_view what) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto parsed = parse_bounded_json(text, limits_by_size(text.size()));
  if (!parsed) return fail(fmt::format("{}: {}: {}", path_text, what, parsed.error().message));
  return JsonDocument(std::move(*parsed));
}

// Word ranges of a decoded vocabulary: a u32 word count, then each word as a LEB128 length and
// its bytes. Only the words present are recorded; the declared count is kept apart, so a huge
// declared count costs nothing.
Result<std::uint32_t> parse_vocabulary(Bytes bytes, std::vector<std::pair<std::uint32_t, std::uint32_t>>& spans,
                                       std::string_view path_text) {
  const auto count = read_u32_le(bytes, 0);
  if (!count) return 0;
  std::size_t pos = 4;
  // The declared count may exceed the words held, so the end of the bytes also stops the loop. For
  // count 2 followed by 03 'c' 'a' 't', the first word is recorded as (5, 8); pos is then at the
  // end, so one span is kept and 2 is still returned.
  for (std::uint32_t i = 0; i < *count && pos < bytes.size(); ++i) {
    const std::uint32_t length = read_leb128_u32(bytes, pos);
    // A length running past the end has to fail here, because vocabulary_word cuts by these spans
    // without checking them again.
    if (!range_fits(pos, length, bytes.size()))
      return fail(fmt::format("{}: vocabulary out of bounds", path_text));
    spans.emplace_back(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + length));
    pos += length;
  }
  return *count;
}

Result<void> read_directory(OpeningModule& module, std::uint64_t directory_offset, std::uint32_t count,
                            std::uint32_t entry_size) {
  const std::uint64_t file_length = module.bytes.size();
  for (std::uint64_t i = 0; i < count; ++i) {
    // The stride comes from the file, hence the checked arithmetic: entry 2 with a stride of 40
    // and a directory at 160 begins at 240. A stride below the 32 bytes read per entry would make
    // entries overlap and is refused.
    const auto relative = checked_mul(i, entry_size);
    const auto position = relative ? checked_add(*relative, directory_offset) : std::nullopt;
    if (!position || entry_size < qem::kDirectoryEntryReadSize ||
        !range_fits(*position, qem::kDirectoryEntryReadSize, file_length))
      return fail(fmt::format("{}: directory out of bounds", module.path_text));
    const std::uint8_t* e = module.bytes.data() + *position;
    const std::uint16_t id = load_u16_le(e);
    const DirectoryEntry entry{load_u64_le(e + 8), load_u64_le(e + 16), load_u64_le(e + 24)};
    if (!range_fits(entry.offset, entry.length, file_length))
      return fail(fmt::format("{}: section out of bounds", module.path_text));
    // Ids past the array are passed over, though their bounds were still checked above. When an id
    // occurs twice, the later entry wins.
    if (id < module.directory.size()) module.directory[id] = entry;
  }
  return {};
}

}  // namespace

std::string_view signature_status_text(ModuleSignatureStatus status) {
  switch (status) {
    case ModuleSignatureStatus::kVerified: return "verified";
    case ModuleSignatureStatus::kUnsigned: return "unsigned";
    case ModuleSignatureStatus::kNotSignedByPublisher: return "not signed by the publisher";
    case ModuleSignatureStatus::kModifiedOrDamaged: return "modified or damaged";
    case ModuleSignatureStatus::kUnchecked: break;
  }
  return "";
}

// The view points into vocabulary_bytes and must not outlive the module. With the single span (5,
// 8), number 1 gives three bytes and number 2 is empty even if two words were declared.
std::string_view ModuleFile::vocabulary_word(std::uint32_t number) const {
  if (number == 0 || number > vocabulary_spans.size()) return {};
  const auto [start, end] = vocabulary_spans[number - 1];
  return std::string_view(vocabulary_bytes).substr(start, end - start);
}

namespace {

// Each thread decompresses with contexts of its own, so threads never wait for one another to
// decode a block. One plain context serves every module; a dictionary context is bound to one
// module's dictionary, so a thread keeps those of the few modules it read last, and lets go of
// those of modules that are gone.
struct ThreadContexts {
  struct Bound {
    std::uint64_t module_serial = 0;  // 0: empty
    std::uint64_t last_use = 0;       // 0: empty
    std::optional<ZstdDecompressor> context;
  };
  static constexpr std::size_t kBoundContexts = 4;

  std::optional<ZstdDecompressor> plain;
  std::array<Bound, kBoundContexts> bound;
  std::uint64_t uses = 0;
  std::uint64_t dictionary_contexts_made = 0;
  ModuleClosings closings;
};
thread_local ThreadContexts thread_contexts;

}  // namespace

std::uint64_t dictionary_contexts_made_on_this_thread() { return thread_contexts.dictionary_contexts_made; }

// False means `use` never ran. `use` must not keep the reference it is given, since a later call
// on the same thread may replace that slot.
template <class Use>
bool ModuleFile::with_context(bool with_dictionary, Use&& use) const {
  ThreadContexts& contexts = thread_contexts;
  // A module without a dictionary gets the plain context whatever was asked for, so it takes up no
  // bound slot.
  if (!with_dictionary || text_dictionary_.empty()) {
    if (!contexts.plain) {
      auto made = ZstdDecompressor::create();
      if (!made) return false;
      contexts.plain.emplace(std::move(*made));
    }
    use(*contexts.plain);
    return true;
  }
  // Slots of closed modules are emptied before the search, which frees their contexts and puts
  // those slots first in line for reuse. A thread that asks for no dictionary context keeps its
  // old ones until it does.
  if (contexts.closings.changed())
    for (ThreadContexts::Bound& slot : contexts.bound)
      if (slot.module_serial != 0 && !contexts.closings.is_open(slot.module_serial)) slot = ThreadContexts::Bound{};
  for (ThreadContexts::Bound& slot : contexts.bound) {
    if (slot.module_serial == serial && slot.context) {
      slot.last_use = ++contexts.uses;
      use(*slot.context);
      return true;
    }
  }
  // Made before a slot is chosen, so a failure here evicts nothing.
  auto made = ZstdDecompressor::with_dictionary(text_dictionary_);
  if (!made) return false;
  // The least recently used slot, an empty one first.
  ThreadContexts::Bound& slot = *std::min_element(
      contexts.bound.begin(), contexts.bound.end(),
      [](const ThreadContexts::Bound& a, const ThreadContexts::Bound& b) { return a.last_use < b.last_use; });
  // The use count is raised before it is stored, so a filled slot never has 0. With last uses 7,
  // 3, 5 and 9 the slot at 3 is replaced; a slot at 0 would have gone first.
  slot = ThreadContexts::Bound{serial, ++contexts.uses, std::move(*made)};
  ++contexts.dictionary_contexts_made;
  use(*slot.context);
  return true;
}

bool ModuleFile::decompress_block_into(std::span<const std::uint8_t> framed, bool with_dictionary, DecodedBytes& out,
                                       const ZstdDecompressor::Watch& watch) const {
  // Starts false so that one result covers both failures: no context could be made, or the block
  // did not decompress.
  bool decoded = false;
  with_context(with_dictionary, [&](ZstdDecompressor& context) {
    decoded = decompress_framed_into(context, framed, out, watch).has_value();
  });
  return decoded;
}

std::vector<std::string> parse_relation_names(const nlohmann::ordered_json& names) {
  std::vector<std::string> out;
  for (const auto& element : names)
    if (element.is_string()) out.push_back(element.get<std::string>());
  return out;
}

// An element that is not an array still adds an empty list, so each list keeps the index its
// element had; parse_relation_names instead drops what is not a string.
std::vector<std::vector<std::string>> parse_relation_surfaces(const nlohmann::ordered_json& surfaces) {
  std::vector<std::vector<std::string>> out;
  for (const auto& element : surfaces) {
    std::vector<std::string>& phrases = out.emplace_back();
    if (element.is_array())
      for (const auto& phrase : element)
        if (phrase.is_string()) phrases.push_back(phrase.get<std::string>());
  }
  return out;
}

std::string format_unix_date(std::uint64_t seconds) {
  if (seconds == 0) return {};
  // Counting years from 1 March puts the leap day last, so it shifts no other month. For 951782400
  // seconds the day number is 11016 and z is 730484.
  const std::uint64_t z = seconds / 86400 + 719468;  // days from 0000-03-01
  const std::uint64_t era = z / 146097;
  const std::uint64_t day_of_era = z % 146097;
  // Takes the leap days out before dividing by 365. The example has era 4 and day_of_era 146096:
  // 146096 - 100 + 4 - 1 = 145999, giving year 399. Without the last term 146000 / 365 would give
  // 400, one past the era.
  const std::uint64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // m counts months from March as 0, and 153 is the length of five months of 31, 30, 31, 30 and 31
  // days. Day 365 gives m = 1827 / 153 = 11 and day 365 - 337 + 1 = 29.
  const std::uint64_t m = (5 * day_of_year + 2) / 153;
  const std::uint64_t day = day_of_year - (153 * m + 2) / 5 + 1;
  const std::uint64_t month = day_of_year < 306 ? m + 3 : m - 9;
  // January and February close the counted year that began the March before, so they belong to the
  // next calendar year: 1600 + 399 + 1 = 2000, and the example reads 2000-02-29.
  const std::uint64_t year = era * 400 + year_of_era + (month <= 2 ? 1 : 0);
  return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::string format_current_date() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // A clock set before 1970 gives an empty string instead of wrapping to a huge unsigned value.
  return format_unix_date(seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0);
}

Result<ModuleHandle> open_module(const std::filesystem::path& path, const ModuleKey& key) {
  const std::string path_text = path.string();
  auto mapping = MappedFile::open(path);
  if (!mapping) return std::unexpected(mapping.error());
  const Bytes bytes = (*mapping)->bytes();

  // has_magic and the reads of the fixed header fields below check no sizes themselves, so this
  // test has to come first.
  if (bytes.size() < qem::kShortHeaderSize) return fail(fmt::format("{}: file too small", path_text));
  if (has_magic(bytes, qem::kOldMagic))
    return fail(fmt::format("{}: old module format (v1). Recompile it with Modbake.bat", path_text));
  if (!has_magic(bytes, qem::kMagic)) return fail(fmt::format("{}: not a Tolvaran module", path_text));
  if (load_u64_le(bytes.data() + qem::kFileSizeOffset) != bytes.size())
    return fail(fmt::format("{}: truncated or padded (size does not match header)", path_text));

  std::string version_text;
  std::uint64_t shown_time;
  // Both tests are needed: the file size shows that the bytes up to 160 exist, the header length
  // that they belong to the header. The short form has no version and shows the build time as its
  // date.
  const bool long_form = bytes.size() >= qem::kLongHeaderSize &&
                         read_header_u16(bytes, qem::kHeaderLengthOffset) >= qem::kLongHeaderSize;
  if (long_form) {
    const std::uint16_t major = read_header_u16(bytes, qem::kVersionMajorOffset);
    const std::uint16_t minor = read_header_u16(bytes, qem::kVersionMinorOffset);
    const std::uint16_t patch = read_header_u16(bytes, qem::kVersionPatchOffset);
    if (major || minor || patch) version_text = fmt::format("{}.{}.{}", major, minor, patch);
    shown_time = load_u64_le(bytes.data() + qem::kDisplayTimeOffset);
  } else {
    shown_time = load_u64_le(bytes.data() + qem::kBuildTimeOffset);
  }

  OpeningModule opening{.path_text = path_text, .bytes = bytes, .directory = {}, .section_key = {},
                        .plain_context = nullptr};
  const std::uint32_t directory_count = load_u32_le(bytes.data() + qem::kDirectoryCountOffset);
  const std::uint32_t entry_size = load_u32_le(bytes.data() + qem::kDirectoryEntrySizeOffset);
  // The section readers take their inputs from `opening`, so the key, the directory and the plain
  // context are all set in it before the first section is read.
  opening.section_key =
      derive_section_key(key, std::span<const std::uint8_t, 16>(bytes.data() + qem::kSaltOffset, qem::kSaltSize));
  if (auto read = read_directory(opening, load_u64_le(bytes.data() + qem::kDirectoryOffsetOffset), directory_count,
                                 entry_size);
      !read)
    return std::unexpected(read.error());

  auto plain = ZstdDecompressor::create();
  if (!plain) return fail(fmt::format("zstd: {}", plain.error().message));
  opening.plain_context = &*plain;

  auto metadata_bytes = read_section(opening, qem::kMetadataSection, true);
  if (!metadata_bytes) return std::unexpected(metadata_bytes.error());
  auto metadata = parse_json_section(*metadata_bytes, path_text, "metadata");
  if (!metadata) return std::unexpected(metadata.error());

  auto relations_bytes = read_section(opening, qem::kRelationsSection, true);
  if (!relations_bytes) return std::unexpected(relations_bytes.error());
  auto relations = parse_json_section(*relations_bytes, path_text, "relations");
  if (!relations) return std::unexpected(relations.error());

  auto vocabulary = read_section(opening, qem::kVocabularySection, true);
  if (!vocabulary) return std::unexpected(vocabulary.error());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  auto word_count = parse_vocabulary(*vocabulary, spans, path_text);
  if (!word_count) return std::unexpected(word_count.error());

  auto dictionary = read_section(opening, qem::kDictionarySection, false);
  if (!dictionary) return std::unexpected(dictionary.error());
  // A damaged dictionary refuses the module here rather than every statement block later.
  if (auto dictionary_context =
          dictionary->empty() ? ZstdDecompressor::create() : ZstdDecompressor::with_dictionary(*dictionary);
      !dictionary_context)
    return fail(fmt::format("{}: text dictionary: {}", path_text, dictionary_context.error().message));

  std::array<std::optional<ModuleTable>, qem::kTableCount> tables;
  // Slots and section ids do not run in step: slot 5 is id 10, but slot 6 is id 12. A failure in
  // slots 0 to 5 refuses the module; from slot 6 on the result is stored as it comes and opening
  // goes on.
  for (std::size_t slot = 0; slot < qem::kTableCount; ++slot) {
    const std::uint16_t id = qem::kTableSectionIds[slot];
    if (slot < qem::kGroupKeyTable) {
      auto table = read_table_section(opening, id);
      if (!table) return std::unexpected(table.error());
      tables[slot] = std::move(*table);
    } else {
      tables[slot] = read_keyed_table_section(opening, id);
    }
  }

  // The constructor is the only way in for the dictionary. Creating the object also opens a
  // serial, which its destructor closes; no later step refuses the file.
  auto module = std::make_shared<ModuleFile>(std::vector<std::uint8_t>(dictionary->begin(), dictionary->end()));
  // Only the handle moves. The mapped bytes stay where they are, so the header reads through
  // `bytes` below still hold.
  module->mapping = std::move(*mapping);
  module->path = path;
  module->version_text = std::move(version_text);
  module->build_date = format_unix_date(shown_time);
  if (const nlohmann::ordered_json* names = object_member(relations->json(), "names"); names && names->is_array())
    module->relation_names = parse_relation_names(*names);
  if (const nlohmann::ordered_json* surfaces = object_member(relations->json(), "surfaces");
      surfaces && surfaces->is_array())
    module->relation_surfaces = parse_relation_surfaces(*surfaces);
  module->vocabulary_bytes.assign(vocabulary->begin(), vocabulary->end());
  module->vocabulary_spans = std::move(spans);
  module->vocabulary_word_count = *word_count;
  module->tables = std::move(tables);
  module->metadata = std::move(*metadata);
  module->fact_count = load_u64_le(bytes.data() + qem::kFactCountOffset);
  module->entity_count = load_u64_le(bytes.data() + qem::kEntityCountOffset);
  module->source_count = load_u64_le(bytes.data() + qem::kSourceCountOffset);
  module->build_time = load_u64_le(bytes.data() + qem::kBuildTimeOffset);
  module->section_key = opening.section_key;
  module->is_signed = (bytes[qem::kFlagsOffset] & qem::kSignedFlag) != 0;
  return module;
}

}  // namespace tolvaran
