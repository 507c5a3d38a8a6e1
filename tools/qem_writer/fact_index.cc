/*
 * Builds the search index over a module's facts and packs it for storage. Facts become documents
 * in fact id order, and a segment id is hashed from the same content, so equal input gives an
 * equal id. The resulting files can be laid out as one section, a header and file table followed
 * by the contents, or written to a folder as separate files.
 */
#include "tools/qem_writer/fact_index.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "base/crypto/blake3.h"
#include "base/platform/files.h"
#include "src/search/embedded_index.h"
#include "tools/engine_kit/index/module_index_schema.h"
#include "tools/qem_writer/byte_writer.h"

namespace tolvaran::writer {
namespace kit = orvalin::kit;

std::vector<kit::Document> fact_documents(const ModuleDescription& description, const IdAssignment& ids) {
  std::vector<kit::Document> documents;
  documents.reserve(ids.fact_order.size());
  // fact_order maps a fact id to the fact's position in the description, so documents are added by
  // ascending id.
  for (std::size_t fact_id = 0; fact_id < ids.fact_order.size(); ++fact_id) {
    const FactDescription& fact = description.facts[ids.fact_order[fact_id]];
    kit::Document& document = documents.emplace_back();
    document.add_text(kit::kModuleStatementField, fact.statement);
    document.add_text(kit::kModuleSubjectField, fact.subject);
    // An absent object or relation adds no field at all.
    if (fact.object) document.add_text(kit::kModuleObjectField, *fact.object);
    if (fact.relation) document.add_text(kit::kModuleRelationField, *fact.relation);
    document.add_text(kit::kModuleKindField, kFactDocumentKind);
    document.add_text(kit::kModuleTopicField, fact.subject);
    document.add_u64(kit::kModuleFactIdField, fact_id);
  }
  return documents;
}

// Confidence, evidence and source do not enter the hash, nor do they appear in the documents. The
// order of the facts does count, since it decides their ids.
orvalin::SegmentId fact_index_segment_id(const ModuleDescription& description, const IdAssignment& ids) {
  Blake3Hasher hasher;
  // Every text is preceded by its length, so that no two different contents hash alike.
  const auto add = [&](std::string_view text) {
    // Without the length, the texts ab, c and a, bc would feed the hasher the same bytes.
    ByteVector length;
    append_u64_le(length, text.size());
    hasher.update(length);
    hasher.update(as_bytes(text));
  };
  add("tolvaran fact index segment");
  add(description.metadata);
  for (const std::size_t input : ids.fact_order) {
    const FactDescription& fact = description.facts[input];
    add(fact.statement);
    add(fact.subject);
    // An absent value is added as empty text, so each fact contributes exactly four texts.
    add(fact.object.value_or(""));
    add(fact.relation.value_or(""));
  }
  const Digest32 digest = hasher.finalize();
  orvalin::SegmentId id;
  // Keeps the leading bytes of the digest, as many as the id holds.
  std::copy_n(digest.begin(), id.bytes.size(), id.bytes.begin());
  return id;
}

Result<kit::IndexFiles> build_fact_index(const ModuleDescription& description, const IdAssignment& ids) {
  kit::IndexInput input;
  input.schema = kit::module_index_schema();
  kit::SegmentInput segment;
  segment.documents = fact_documents(description, ids);
  segment.segment_id = fact_index_segment_id(description, ids);
  // A module without facts gets an index without segments.
  if (!segment.documents.empty()) input.segments.push_back(std::move(segment));
  auto files = kit::build_index_files(input);
  if (!files) return fail("search index: " + files.error());
  return std::move(*files);
}

Result<std::vector<std::uint8_t>> encode_index_section(const kit::IndexFiles& files) {
  if (files.files.size() > kEmbeddedIndexMaxFiles) {
    return fail(fmt::format("search index: {} files, at most {} fit", files.files.size(), kEmbeddedIndexMaxFiles));
  }
  // Summed in 64 bits so that a table too long for its 32-bit length field is noticed before
  // anything is written.
  std::uint64_t table_length = 0;
  for (const kit::IndexFile& file : files.files) {
    if (file.name.size() > std::numeric_limits<std::uint16_t>::max()) {
      return fail(fmt::format("search index: the file name {} is too long", file.name));
    }
    // The fixed size has to match what the loop below writes beside the name: a 2-byte name length
    // and two 8-byte numbers, 18 bytes. Otherwise the offsets would point to the wrong place.
    table_length += kEmbeddedIndexEntryFixedSize + file.name.size();
  }
  if (table_length > std::numeric_limits<std::uint32_t>::max()) return fail("search index: the file table is too long");

  ByteVector out;
  append_bytes(out, kEmbeddedIndexMagic);
  append_u32_le(out, kEmbeddedIndexVersion);
  append_u32_le(out, static_cast<std::uint32_t>(files.files.size()));
  append_u32_le(out, static_cast<std::uint32_t>(table_length));
  // Offsets count from the start of the section, and the first file follows the table directly.
  // With files of 10 and 20 bytes, the second offset is 10 above the first.
  std::uint64_t offset = kEmbeddedIndexHeaderSize + table_length;
  for (const kit::IndexFile& file : files.files) {
    append_u16_le(out, static_cast<std::uint16_t>(file.name.size()));
    append_text(out, file.name);
    append_u64_le(out, offset);
    append_u64_le(out, file.bytes.size());
    offset += file.bytes.size();
  }
  // By now offset equals the length of the whole section, so the contents are appended without
  // reallocation.
  out.reserve(offset);
  // The contents must follow in the same order as the table entries, as the offsets were computed
  // that way.
  for (const kit::IndexFile& file : files.files) append_bytes(out, file.bytes);
  return out;
}

Result<void> write_index_folder(const std::filesystem::path& folder, const kit::IndexFiles& files) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail(fmt::format("{}: {}", folder.string(), error.message()));
  // Stops at the first failure and leaves the files already written in place.
  for (const kit::IndexFile& file : files.files) {
    if (auto written = write_file_atomically(folder / file.name, file.bytes); !written) return written;
  }
  return {};
}

std::filesystem::path index_folder_for(const std::filesystem::path& module_path) {
  std::filesystem::path folder = module_path.parent_path();
  // stem drops only the last extension: out/herbs.v1.qem gives out/herbs.v1.index.
  return folder / (module_path.stem().string() + ".index");
}

}  // namespace tolvaran::writer
