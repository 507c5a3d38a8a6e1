/*
 * Turns segment specs into the complete files of an index, held in memory, and opens them with the
 * engine's own code. The segment files and meta.json come from the same list of specs, and a
 * spec's optional fields override one number or file, so a test can make parts of an index
 * disagree. sample_segment supplies a spec that tests alter before writing. An error from the
 * postings or term dictionary writer marks the running test as failed, and building goes on with
 * an empty value.
 */
#include "tests/engine/index/index_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/schema/index_meta.h"
#include "tools/engine_kit/schema/meta_json_builder.h"
#include "tools/engine_kit/storage/index_file_kit.h"
#include "tools/engine_kit/store/doc_store_writer.h"
#include "tools/engine_kit/termdict/term_info_store_writer.h"

namespace orvalin::testing {

namespace {

// Has to agree with the options that meta_json declares for the same field, because postings
// written in one form are read back in the form the schema names.
RecordOption record_of(std::uint32_t field) {
  return field == kBody ? RecordOption::WithFreqsAndPositions
         : field == kTitle ? RecordOption::WithFreqs
                           : RecordOption::Basic;
}

template <class T>
T must(std::expected<T, std::string> value) {
  // ADD_FAILURE records the failure without leaving the function, so there must be something to
  // return: T has to be default constructible.
  if (!value) ADD_FAILURE() << value.error();
  return value ? std::move(*value) : T{};
}

// Lowest byte first: 900 is 0x384 and becomes 84 03 followed by six zero bytes.
void put_u64(Bytes& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes alive_bitset_body(const SegmentSpec& segment) {
  const std::uint32_t max_value = segment.bitset_max_value.value_or(segment.max_doc);
  // Rounded up to whole 64-bit words: 65 docs give (65 + 63) / 64 * 8 = 16 bytes. The larger count
  // is used so that clearing a deleted doc below max_doc stays inside the vector even when
  // bitset_max_value is smaller.
  Bytes words((std::max(max_value, segment.max_doc) + 63) / 64 * 8, 0);
  for (std::uint32_t doc = 0; doc < max_value; ++doc) words[doc / 8] |= static_cast<std::uint8_t>(1u << (doc % 8));
  // Runs after the bits are set, or the loop above would bring the deleted docs back to life.
  for (std::uint32_t doc : segment.deleted) words[doc / 8] &= static_cast<std::uint8_t>(~(1u << (doc % 8)));
  Bytes body;
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(max_value >> (8 * i)));
  body.insert(body.end(), words.begin(), words.end());
  return body;
}

}  // namespace

// In its own file: the columnar writer's headers and the term dictionary's cannot meet in one
// translation unit.
Bytes columnar_file_without_columns(std::uint32_t num_rows);

std::string segment_id(std::uint32_t n) { return fmt::format("{:032x}", n); }

Bytes footed(const Bytes& body) { return kit::with_footer(body); }

Bytes composite(const std::map<std::uint32_t, Bytes>& parts) {
  kit::CompositeBuilder builder;
  for (const auto& [field, bytes] : parts) builder.add_part(field, 0, bytes);
  return builder.finish();
}

IndexFiles write_segment(const SegmentSpec& segment) {
  std::map<std::uint32_t, Bytes> terms, postings, positions;
  for (const auto& [field, data] : segment.fields) {
    kit::FieldPostingsWriter writer(record_of(field));
    kit::TermDictionaryInput dictionary;
    dictionary.with_kind_word = true;
    // The map iterates in byte order of the terms, the sorted order an FST is built in. Terms and
    // infos are parallel lists, so both are appended in the same step.
    for (const auto& [text, term_postings] : data.terms) {
      dictionary.terms.emplace_back(text.begin(), text.end());
      dictionary.infos.push_back(must(writer.add_term(term_postings)));
    }
    terms[field] = must(kit::write_term_dictionary(dictionary));
    Bytes part;
    // The token total leads the part. The ranges in the term infos do not count these eight bytes,
    // since the reader takes them off before it resolves a range.
    put_u64(part, data.total_tokens);
    part.insert(part.end(), writer.bytes().begin(), writer.bytes().end());
    postings[field] = std::move(part);
    // The part is empty but has to exist: without it the reader refuses a field that is declared
    // with positions.
    positions[field] = {};
  }
  const std::string name = segment.id;
  IndexFiles files;
  files[name + ".term"] = footed(composite(terms));
  files[name + ".idx"] = footed(composite(postings));
  if (segment.with_positions) files[name + ".pos"] = footed(composite(positions));
  files[name + ".fast"] = footed(columnar_file_without_columns(segment.max_doc));
  // A filler value for each doc, unrelated to the token counts of the spec.
  const Bytes norms(segment.fieldnorm_length.value_or(segment.max_doc), 0x11);
  files[name + ".fieldnorm"] = footed(composite({{kBody, norms}, {kTitle, Bytes(segment.max_doc, 0x02)}}));
  files[name + ".store"] = footed(kit::write_doc_store(kit::DocStoreInput{}));
  // A nonzero num_deleted_docs is enough to get a deletes file; with no deleted ids its bits are
  // all set, so the file and the meta disagree.
  if (!segment.deleted.empty() || segment.num_deleted_docs.value_or(0) != 0) {
    files[fmt::format("{}.{}.del", name, segment.delete_opstamp)] = footed(alive_bitset_body(segment));
  }
  return files;
}

std::string meta_json(const std::vector<SegmentSpec>& segments) {
  kit::MetaJsonBuilder builder;
  for (const auto& segment : segments) {
    kit::MetaSegment meta{segment.id, segment.max_doc, std::nullopt};
    // The ids in deleted must be distinct: a repeated id clears one bit in the file but would
    // count twice here.
    const std::uint32_t deleted = segment.num_deleted_docs.value_or(static_cast<std::uint32_t>(segment.deleted.size()));
    // Setting num_deleted_docs to 0 with no deleted ids still records deletes in the meta, while
    // write_segment adds no file for them.
    if (!segment.deleted.empty() || segment.num_deleted_docs) meta.deletes = {{deleted, segment.delete_opstamp}};
    builder.add_segment(meta);
  }
  // Fields are added in the order of the field constants, kBody to kNote, which the tests use as
  // field numbers.
  builder.add_field("body", "text", kit::kIndexedTextOptions);
  builder.add_field("title", "text",
                    R"({"indexing": {"record": "freq", "fieldnorms": true, "tokenizer": "default"}, "stored": false})");
  builder.add_field("id", "u64", kit::kFastU64Options);
  builder.add_field("note", "text", R"({"indexing": null, "stored": true, "fast": false})");
  return builder.object_form();
}

IndexFiles write_index(const std::vector<SegmentSpec>& segments) {
  IndexFiles files;
  // merge keeps an entry that is already there. Two specs with one id therefore share the first
  // one's files, and the second adds just the names that are new, such as its deletes file.
  for (const auto& segment : segments) files.merge(write_segment(segment));
  const std::string meta = meta_json(segments);
  files["meta.json"] = Bytes(meta.begin(), meta.end());
  return files;
}

void put_all(const kit::RamDirectory& directory, const IndexFiles& files) {
  for (const auto& [name, bytes] : files) directory.put(name, bytes);
}

SegmentSpec sample_segment(std::string id, std::uint32_t max_doc) {
  SegmentSpec segment;
  segment.id = std::move(id);
  segment.max_doc = max_doc;
  kit::TermPostings alpha, beta, gamma;
  for (std::uint32_t doc = 0; doc < max_doc; ++doc) {
    alpha.docs.push_back(doc);
    // Frequencies cycle through 1, 2 and 3, so five docs get 1, 2, 3, 1, 2.
    alpha.term_freqs.push_back(1 + doc % 3);
    if (doc % 2 == 0) {
      beta.docs.push_back(doc);
      beta.term_freqs.push_back(1);
    }
  }
  gamma.docs = {0};
  gamma.term_freqs = {2};
  // The total is a fixed 3 per doc, not a sum of the frequencies: 3 docs declare 9, while alpha
  // and beta add up to 8. Tests expect the declared figure.
  segment.fields[kBody] = {{{"alpha", alpha}, {"beta", beta}}, 3 * max_doc};
  segment.fields[kTitle] = {{{"gamma", gamma}}, 2};
  return segment;
}

EngineResult<Index> open_ram_index(const IndexFiles& files) {
  kit::RamDirectory ram;
  put_all(ram, files);
  // The index receives a clone of the directory, so the local one may end with this function.
  return open_index(ram.box_clone());
}

EngineResult<SegmentReader> open_first_segment(const IndexFiles& files, const std::optional<AliveBitSet>& extra_alive) {
  auto index = open_ram_index(files);
  if (!index) return engine_failure(index.error());
  auto metas = read_index_meta(index->directory(), *index->inventory());
  if (!metas) return engine_failure(metas.error());
  // at(0) throws when meta.json lists no segment, so the files must hold at least one.
  return open_segment_reader(Segment{metas->segments.at(0), *index}, extra_alive);
}

}  // namespace orvalin::testing
