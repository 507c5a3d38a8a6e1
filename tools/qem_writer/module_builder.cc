/*
 * Builds a complete module image from a description, in the order ids, rows, encoded sections,
 * image. Fact, surface and group rows refer to the assigned ids, and encoding needs the section
 * key, which in turn needs the salt. The statements yield a vocabulary, the vocabulary encodes the
 * statements, and the encoded rows go into making the dictionary used for the statement table.
 * SectionList gathers the encoded sections and applies the description's omissions and
 * replacements last. A failing step ends the build with its error, and no partial module is
 * returned.
 */
#include "tools/qem_writer/module_builder.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "src/modules/module_format.h"
#include "src/modules/section_codec.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/dictionary.h"
#include "tools/qem_writer/fact_block.h"
#include "tools/qem_writer/fact_index.h"
#include "tools/qem_writer/id_assignment.h"
#include "tools/qem_writer/section_encoding.h"
#include "tools/qem_writer/table_rows.h"
#include "tools/qem_writer/vocabulary.h"

namespace tolvaran::writer {
namespace {

// Derived from the content, so that the same description always gives the same file while
// different modules still get different section keys.
std::array<std::uint8_t, 16> content_salt(const ModuleDescription& description) {
  // The fixed text at the front keeps this hash apart from other hashes taken over the same
  // metadata.
  Blake3Hasher hasher;
  hasher.update(as_bytes("tolvaran module salt"));
  hasher.update(as_bytes(description.metadata));
  ByteVector time;
  append_u64_le(time, description.header.build_time);
  hasher.update(time);
  // Facts are hashed in input order, not in fact-id order, so reordering them in the description
  // changes the salt and with it the section key.
  for (const FactDescription& fact : description.facts) {
    hasher.update(as_bytes(fact.statement));
    // The zero byte marks where a statement ends. Without it the statements "ab", "c" and "a",
    // "bc" would feed the hasher the same bytes.
    hasher.update(std::array<std::uint8_t, 1>{0});
  }
  const Digest32 digest = hasher.finalize();
  std::array<std::uint8_t, 16> salt;
  // The salt is the first 16 of the digest's 32 bytes.
  std::copy_n(digest.begin(), salt.size(), salt.begin());
  return salt;
}

TableStorage storage_for(const ModuleDescription& description, std::uint16_t section_id) {
  const auto it = description.tables.find(section_id);
  // A table without an entry gets default storage, whose unset level and block size the callers
  // fill from the module-wide settings.
  return it == description.tables.end() ? TableStorage{} : it->second;
}

BlockCut cut_for(const ModuleDescription& description, std::uint16_t section_id) {
  const BlockSizing& sizing = description.blocks;
  const auto it = sizing.rows_per_block.find(section_id);
  // Gives the row limit first, 0 when none was set, then the byte target. A table's own
  // block_bytes goes before the general one: with target_bytes 4096 and block_bytes 1024 for this
  // table, the target is 1024.
  return {it == sizing.rows_per_block.end() ? 0 : it->second,
          storage_for(description, section_id).block_bytes.value_or(sizing.target_bytes)};
}

// Collects the encoded sections in id order.
class SectionList {
 public:
  SectionList(const ModuleDescription& description, const Key32& key) : description_(description), key_(key) {}

  Result<void> add_compressed(std::uint16_t id, Bytes content) {
    auto stored = encode_compressed_section(id, content, key_, description_.compression_level);
    // The section id is added here because the message from the encoder is passed on as it stands.
    if (!stored) return fail(fmt::format("section {}: {}", id, stored.error().message));
    sections_.push_back({id, std::move(*stored), 0, 0, {}});
    return {};
  }

  // Stores the bytes exactly as given, so any enciphering has to be done by the caller.
  void add_plain(std::uint16_t id, std::vector<std::uint8_t> bytes) { sections_.push_back({id, std::move(bytes), 0, 0, {}}); }

  Result<void> add_table(std::uint16_t id, const std::vector<TableBlock>& blocks, bool first_keys,
                         Bytes dictionary = {}) {
    const TableStorage storage = storage_for(description_, id);
    // The table's own level wins over the module-wide one. The dictionary is empty unless the
    // caller passes one.
    auto table = encode_table(id, blocks, first_keys,
                              {key_, storage.level.value_or(description_.compression_level), dictionary, storage.frame});
    if (!table) return std::unexpected(table.error());
    sections_.push_back({id, std::move(table->bytes), table->row_count, table->index_length, std::move(table->blocks)});
    return {};
  }

  Result<void> add_string_table(std::uint16_t id, const std::vector<Row>& rows, bool first_keys) {
    return add_table(id, string_blocks(rows, cut_for(description_, id)), first_keys);
  }

  // Applies omissions, overrides and extra entries.
  std::vector<EncodedSection> finish() && {
    // Omissions come before overrides. A section that is both omitted and overridden is therefore
    // no longer found below, and its replacement goes to the end with the extras.
    std::erase_if(sections_, [&](const EncodedSection& s) { return description_.omitted_sections.contains(s.id); });
    std::vector<EncodedSection> extras;
    for (const RawSection& raw : description_.section_overrides) {
      // Looks only at the regular sections, not at the extras. Two overrides of a present id leave
      // the later one in its place, while two overrides of an absent id are both appended.
      const auto it = std::find_if(sections_.begin(), sections_.end(), [&](const auto& s) { return s.id == raw.id; });
      EncodedSection replacement{raw.id, raw.bytes, raw.row_count, 0, {}};
      if (it != sections_.end()) {
        *it = std::move(replacement);
      } else {
        extras.push_back(std::move(replacement));
      }
    }
    // These are added without a search for their id, so an id may occur more than once in the
    // result.
    for (const RawSection& raw : description_.extra_sections) extras.push_back({raw.id, raw.bytes, raw.row_count, 0, {}});
    for (EncodedSection& extra : extras) sections_.push_back(std::move(extra));
    return std::move(sections_);
  }

 private:
  // Both members are references, so the description and the key must outlive the list. In
  // build_module the key lives in the result being built.
  const ModuleDescription& description_;
  const Key32& key_;
  std::vector<EncodedSection> sections_;
};

}  // namespace

const SectionPlacement* BuiltModule::section(std::uint16_t id) const {
  // Searches from the back, so when an id occurs twice the later section is returned. The pointer
  // refers into the sections vector and is invalid once that vector changes.
  const auto it = std::find_if(sections.rbegin(), sections.rend(), [&](const auto& s) { return s.id == id; });
  return it == sections.rend() ? nullptr : &*it;
}

Result<BuiltModule> build_module(const ModuleDescription& description, const ModuleKey& key) {
  auto ids = assign_ids(description);
  if (!ids) return std::unexpected(ids.error());
  auto facts = resolve_facts(description, *ids);
  if (!facts) return std::unexpected(facts.error());

  BuiltModule built;
  built.entity_ids = ids->entity_ids;
  built.fact_ids = ids->fact_ids;
  // A salt given in the header wins, which lets a description fix the section key whatever its
  // content is.
  built.salt = description.header.salt ? *description.header.salt : content_salt(description);
  built.section_key = derive_section_key(key, built.salt);

  std::vector<std::string_view> statements;
  statements.reserve(description.facts.size());
  // Walks the facts in fact-id order, so row n of the statement table belongs to fact id n. The
  // error names the input index instead, which is the position the description's author can find.
  for (const std::size_t input : ids->fact_order) {
    const std::string& statement = description.facts[input].statement;
    if (auto ok = check_statement(statement); !ok) return fail(fmt::format("fact {}: {}", input, ok.error().message));
    // The list holds views into the description's own strings, not copies.
    statements.push_back(statement);
  }
  // Needs all statements at once, so encoding waits until the vocabulary is complete.
  Vocabulary vocabulary = build_vocabulary(statements);
  std::vector<Row> statement_rows;
  statement_rows.reserve(statements.size());
  for (const std::string_view statement : statements) statement_rows.push_back(encode_statement(vocabulary, statement));
  auto dictionary = make_dictionary(description, statement_rows);
  if (!dictionary) return std::unexpected(dictionary.error());
  built.dictionary = std::move(*dictionary);

  // The rows that can fail are made before any section is encoded, so bad input is reported early.
  // Groups and summaries are checked here even if their tables are left out later.
  auto sources = source_rows(description.sources);
  if (!sources) return std::unexpected(sources.error());
  auto surfaces = surface_rows(description, *ids);
  if (!surfaces) return std::unexpected(surfaces.error());
  auto groups = group_rows(description, *ids);
  if (!groups) return std::unexpected(groups.error());
  auto summaries = summary_rows(description.summaries);
  if (!summaries) return std::unexpected(summaries.error());

  SectionList list(description, built.section_key);
  const std::string relations = relations_document(description.relations);
  const std::vector<std::uint8_t> vocabulary_bytes = serialize_vocabulary(vocabulary.words);
  Result<void> step = list.add_compressed(qem::kMetadataSection, as_bytes(description.metadata));
  if (step) step = list.add_compressed(qem::kRelationsSection, as_bytes(relations));
  if (step) step = list.add_compressed(qem::kVocabularySection, vocabulary_bytes);
  if (!step) return std::unexpected(step.error());
  // The dictionary is enciphered at this point since add_plain would store it as it is. The copy
  // in the result stays unenciphered and is used for the statement table next.
  list.add_plain(qem::kDictionarySection, encipher_section(qem::kDictionarySection, built.dictionary, built.section_key));
  step = list.add_table(qem::kStatementSection,
                        string_blocks(statement_rows, cut_for(description, qem::kStatementSection)), false,
                        built.dictionary);
  if (step) step = list.add_table(qem::kFactSection, fact_blocks(*facts, cut_for(description, qem::kFactSection)), true);
  if (step) step = list.add_string_table(qem::kSourceSection, *sources, false);
  if (step) step = list.add_string_table(qem::kEntityNameSection, entity_name_rows(*ids), true);
  if (step) step = list.add_string_table(qem::kSurfaceSection, *surfaces, true);
  if (step) step = list.add_string_table(qem::kIdListSection, id_list_rows(*facts, ids->entity_names.size()), false);
  // A ready-made index wins over index_facts, and built.index then stays empty.
  if (description.search_index) {
    list.add_plain(qem::kSearchIndexSection, *description.search_index);
  } else if (step && description.index_facts) {
    auto index = build_fact_index(description, *ids);
    if (!index) return std::unexpected(index.error());
    // Encoding comes before the move into built.index, which would leave nothing to encode.
    auto section = encode_index_section(*index);
    if (!section) return std::unexpected(section.error());
    list.add_plain(qem::kSearchIndexSection, std::move(*section));
    built.index = std::move(*index);
  }
  // The two group tables are written together or not at all. With the always-write option they are
  // added even when there are no groups.
  if (step && (!description.groups.empty() || description.always_write_optional_tables)) {
    step = list.add_string_table(qem::kGroupKeySection, groups->keys, true);
    if (step) step = list.add_string_table(qem::kGroupSection, groups->groups, false);
  }
  if (step && (!description.summaries.empty() || description.always_write_optional_tables)) {
    step = list.add_string_table(qem::kSummarySection, *summaries, true);
  }
  // Catches a failure from any of the guarded steps above, since each later step is skipped once
  // one has failed.
  if (!step) return std::unexpected(step.error());

  // The entity count is taken from the assigned ids, because names used only by facts or aliases
  // count as well as the declared ones.
  const HeaderCounts counts{description.facts.size(), ids->entity_names.size(), description.sources.size()};
  // finish() empties the list, so nothing can be added to it after this call.
  auto image = assemble_image(description.header, built.salt, counts, std::move(list).finish(), description.signing_seed);
  if (!image) return std::unexpected(image.error());
  built.image = std::move(image->bytes);
  built.sections = std::move(image->sections);
  // The words can be moved out now because their serialized form went into its section earlier.
  built.vocabulary = std::move(vocabulary.words);
  return built;
}

}  // namespace tolvaran::writer
