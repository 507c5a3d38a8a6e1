#pragma once
// Writes "meta.json" texts for tests and benchmarks: segments, schema entries with their
// options given as JSON text, settings, opstamp and payload, in object or array form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvalin::kit {

struct MetaSegment {
  std::string segment_id;  // any text: tests write malformed identifiers too
  std::uint32_t max_doc = 0;
  struct Deletes {
    std::uint32_t num_deleted_docs = 0;
    std::uint64_t opstamp = 0;
  };
  std::optional<Deletes> deletes;
};

struct MetaSettings {
  std::string docstore_compression = "lz4";
  bool docstore_compress_dedicated_thread = true;
  std::uint64_t docstore_blocksize = 16384;
};

class MetaJsonBuilder {
 public:
  MetaJsonBuilder& add_segment(MetaSegment segment);
  // `options_json` is written as it is: an object, an array or anything a test needs.
  MetaJsonBuilder& add_field(std::string name, std::string type, std::string options_json);
  MetaJsonBuilder& settings(MetaSettings settings);
  MetaJsonBuilder& opstamp(std::uint64_t opstamp);
  MetaJsonBuilder& payload(std::string payload);

  // Keys in the order segments, index_settings, schema, opstamp, payload; index_settings and
  // payload only when set. Indented over several lines, so positions in messages vary.
  std::string object_form() const;
  // The values in the same order, every one present (null for a missing payload); records
  // inside are arrays too, except the schema's entries, which are always objects.
  std::string array_form() const;

 private:
  struct Entry {
    std::string name;
    std::string type;
    std::string options_json;
  };
  std::vector<MetaSegment> segments_;
  std::vector<Entry> fields_;
  std::optional<MetaSettings> settings_;
  std::uint64_t opstamp_ = 0;
  std::optional<std::string> payload_;
};

// A few option texts that tests share.
inline constexpr const char* kIndexedTextOptions =
    R"({"indexing": {"record": "position", "fieldnorms": true, "tokenizer": "default"}, "stored": false, "fast": false})";
inline constexpr const char* kFastU64Options = R"({"indexed": true, "fieldnorms": false, "fast": true, "stored": false})";

}  // namespace orvalin::kit
