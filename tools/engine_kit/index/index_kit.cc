/*
 * Builds a whole index in memory from a schema and documents, and can then put it into a
 * directory. Each segment is built on its own, in input order, and yields metadata and files; once
 * all are done, their metadata goes into one meta text that takes first place in the file list.
 * Writing reorders the list so that the meta file goes last. The first error ends the work, and
 * since building finishes before writing starts, a build error leaves the folder without new
 * files.
 */
#include "tools/engine_kit/index/index_kit.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/storage/mmap_directory.h"
#include "engine/tokenizer/lower_caser_filter.h"
#include "engine/tokenizer/simple_tokenizer.h"
#include "tools/engine_kit/index/meta_text.h"
#include "tools/engine_kit/index/segment_writer.h"

namespace orvalin::kit {
namespace {

// Moves the caller's state on by a fixed odd step and returns a mixed copy of it, so repeated
// calls on one state give a repeatable sequence. Unsigned arithmetic wraps, as the mixing needs.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The multiplier is odd, so under one seed different ordinals start from different states; ordinal
// 0 starts from the seed itself.
SegmentId derived_segment_id(std::uint64_t seed, std::size_t ordinal) {
  std::uint64_t state = seed ^ (static_cast<std::uint64_t>(ordinal) * 0xd6e8feb86659fd93ULL);
  SegmentId id;
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t bits = splitmix64(state);
    // Highest byte first: i = 0 shifts by 56 and i = 7 by 0, with the second half filling bytes 8
    // to 15.
    for (int i = 0; i < 8; ++i) id.bytes[half * 8 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  }
  return id;
}

}  // namespace

TokenizerManager index_kit_tokenizers() {
  TokenizerManager manager = build_default_tokenizer_manager();
  manager.register_tokenizer("qea_entity", std::make_unique<LowerCaserFilter>(std::make_unique<SimpleTokenizer>()));
  return manager;
}

std::expected<IndexFiles, std::string> build_index_files(const IndexInput& input) {
  if (!input.schema) return std::unexpected("the index has no schema");
  const TokenizerManager tokenizers = input.tokenizers ? *input.tokenizers : index_kit_tokenizers();
  // The store's blocks are written uncompressed, and the settings say so.
  IndexSettings settings = input.settings;
  settings.docstore_compression = DocStoreCompressor::Uncompressed;

  IndexFiles out;
  std::vector<InnerSegmentMeta> metas;
  std::vector<std::vector<IndexFile>> segment_files;
  for (std::size_t ordinal = 0; ordinal < input.segments.size(); ++ordinal) {
    const SegmentInput& segment = input.segments[ordinal];
    // The ordinal counts segments with given ids too, so giving one segment an id leaves the
    // derived ids of the others unchanged.
    const SegmentId id = segment.segment_id.value_or(derived_segment_id(input.segment_id_seed, ordinal));
    // A given id can also equal a derived one, so the check covers both kinds.
    if (std::ranges::find(out.segment_ids, id) != out.segment_ids.end()) {
      return std::unexpected(fmt::format("segment {}: the segment id {} is used twice", ordinal, id.uuid_string()));
    }
    auto built = build_segment(*input.schema, tokenizers, settings, id, segment);
    if (!built) return std::unexpected(fmt::format("segment {}: {}", ordinal, built.error()));
    out.segment_ids.push_back(id);
    metas.push_back(built->meta);
    segment_files.push_back(std::move(built->files));
  }
  const std::string meta = index_meta_text(*input.schema, metas, settings, input.opstamp, input.payload);
  out.files.push_back({std::string(kMetaFileName), std::vector<std::uint8_t>(meta.begin(), meta.end())});
  for (auto& files : segment_files) {
    for (auto& file : files) out.files.push_back(std::move(file));
  }
  return out;
}

std::expected<void, std::string> write_index_files(const Directory& directory, const IndexFiles& files) {
  // Segment files first, so a reader never finds a "meta.json" naming files not yet there.
  std::vector<const IndexFile*> order;
  for (const IndexFile& file : files.files) order.push_back(&file);
  // The partition is stable, so the segment files keep their order.
  std::ranges::stable_partition(order, [](const IndexFile* file) { return file->name != kMetaFileName; });
  for (const IndexFile* file : order) {
    // A failure stops the loop and leaves the files already written in place, with the meta file
    // not yet replaced.
    auto written = directory.atomic_write(file->name, file->bytes);
    if (!written) {
      return std::unexpected(
          fmt::format("could not write '{}' into {}: {}", file->name, directory.fmt(), written.error().message()));
    }
  }
  return {};
}

std::expected<IndexFiles, std::string> write_index_folder(const std::filesystem::path& folder,
                                                          const IndexInput& input) {
  auto directory = open_mmap_directory(folder);
  if (!directory) return std::unexpected(fmt::format("could not open the folder: {}", directory.error().debug()));
  // The folder is opened first, so a bad path fails before the work of building.
  auto files = build_index_files(input);
  if (!files) return files;
  if (auto written = write_index_files(*directory, *files); !written) return std::unexpected(written.error());
  return files;
}

}  // namespace orvalin::kit
