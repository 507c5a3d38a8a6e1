/*
 * Collects the parts of a meta text through chainable setters and renders them on demand. The two
 * renderers are const and read the same state, so one builder can give both forms and be extended
 * afterwards. Segments and fields accumulate in call order, while a repeated settings, opstamp or
 * payload call replaces the earlier value. The ordered JSON type keeps keys in insertion order, so
 * the order of the assignments is the order of the output. Strings must be valid UTF-8, since dump
 * throws otherwise.
 */
#include "tools/engine_kit/schema/meta_json_builder.h"

#include <nlohmann/json.hpp>

namespace orvalin::kit {

using Json = nlohmann::ordered_json;

namespace {

// The parameter type is deduced because the builder's Entry is private and cannot be named here.
Json schema_json(const auto& fields) {
  Json schema = Json::array();
  for (const auto& field : fields) {
    Json entry = Json::object();
    entry["name"] = field.name;
    entry["type"] = field.type;
    // Parsed so that the options nest as JSON instead of becoming a quoted string. Malformed text
    // throws here, when a form is rendered, not in add_field.
    entry["options"] = Json::parse(field.options_json);
    schema.push_back(std::move(entry));
  }
  return schema;
}

}  // namespace

MetaJsonBuilder& MetaJsonBuilder::add_segment(MetaSegment segment) {
  segments_.push_back(std::move(segment));
  return *this;
}

MetaJsonBuilder& MetaJsonBuilder::add_field(std::string name, std::string type, std::string options_json) {
  fields_.push_back({std::move(name), std::move(type), std::move(options_json)});
  return *this;
}

MetaJsonBuilder& MetaJsonBuilder::settings(MetaSettings settings) {
  settings_ = std::move(settings);
  return *this;
}

MetaJsonBuilder& MetaJsonBuilder::opstamp(std::uint64_t opstamp) {
  opstamp_ = opstamp;
  return *this;
}

MetaJsonBuilder& MetaJsonBuilder::payload(std::string payload) {
  payload_ = std::move(payload);
  return *this;
}

std::string MetaJsonBuilder::object_form() const {
  Json meta = Json::object();
  Json segments = Json::array();
  for (const MetaSegment& s : segments_) {
    Json segment = Json::object();
    segment["segment_id"] = s.segment_id;
    segment["max_doc"] = s.max_doc;
    if (s.deletes) {
      // A brace list of pairs that each start with a string becomes an object, not an array.
      segment["deletes"] = Json{{"num_deleted_docs", s.deletes->num_deleted_docs}, {"opstamp", s.deletes->opstamp}};
    } else {
      segment["deletes"] = nullptr;
    }
    segments.push_back(std::move(segment));
  }
  meta["segments"] = std::move(segments);
  if (settings_) {
    meta["index_settings"] = Json{{"docstore_compression", settings_->docstore_compression},
                                  {"docstore_compress_dedicated_thread", settings_->docstore_compress_dedicated_thread},
                                  {"docstore_blocksize", settings_->docstore_blocksize}};
  }
  meta["schema"] = schema_json(fields_);
  meta["opstamp"] = opstamp_;
  if (payload_) meta["payload"] = *payload_;
  return meta.dump(2) + "\n";
}

std::string MetaJsonBuilder::array_form() const {
  Json segments = Json::array();
  for (const MetaSegment& s : segments_) {
    Json deletes = s.deletes ? Json::array({s.deletes->num_deleted_docs, s.deletes->opstamp}) : Json(nullptr);
    segments.push_back(Json::array({s.segment_id, s.max_doc, std::move(deletes)}));
  }
  // Array form is positional, so unset settings cannot be left out as in object_form; the defaults
  // fill their place.
  const MetaSettings settings = settings_.value_or(MetaSettings{});
  Json meta = Json::array();
  meta.push_back(std::move(segments));
  meta.push_back(Json::array(
      {settings.docstore_compression, settings.docstore_compress_dedicated_thread, settings.docstore_blocksize}));
  meta.push_back(schema_json(fields_));
  meta.push_back(opstamp_);
  meta.push_back(payload_ ? Json(*payload_) : Json(nullptr));
  return meta.dump();
}

}  // namespace orvalin::kit
