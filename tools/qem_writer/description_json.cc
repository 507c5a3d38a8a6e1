/*
 * Parses the JSON text of a module description and builds a ModuleDescription from it, stopping at
 * the first error. The parse also looks for members repeated within an object; then a Loader, used
 * for one description, walks the root section by section. Sections are read in a fixed order
 * because later ones refer to earlier ones: facts to sources, groups and summaries to facts. Keys
 * met on the way are kept in maps from key to list position, and summary sentences also need the
 * fact ids, which are assigned on first use.
 */
#include "tools/qem_writer/description_json.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "tools/qem_writer/id_assignment.h"
#include "tools/qem_writer/json_fields.h"
#include "tools/qem_writer/layout_json.h"

namespace tolvaran::writer {
namespace {

using json::Json;
using Keys = std::map<std::string, std::size_t>;

// Optional "key" of an element, recorded for references by key.
Result<void> record_key(const Json& element, const std::string& path, std::size_t index, Keys& keys) {
  // An element without a key is fine; it can still be referenced by its index.
  if (!element.contains("key")) return {};
  auto key = json::to_string(element["key"], json::member_path(path, "key"));
  if (!key) return std::unexpected(key.error());
  // emplace leaves an existing entry alone and reports false, which is how a second use of a key
  // is noticed. Facts and sources have separate maps, so a fact and a source may share a key.
  if (!keys.emplace(*key, index).second) return fail(fmt::format("{}.key: {:?} is used twice", path, *key));
  return {};
}

// Stops at the first element that is not a string, with that element's index in the error path.
Result<std::vector<std::string>> string_list(const Json& value, const std::string& path) {
  if (auto ok = json::expect_array(value, path); !ok) return std::unexpected(ok.error());
  std::vector<std::string> out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto text = json::to_string(value[i], json::element_path(path, i));
    if (!text) return std::unexpected(text.error());
    out.push_back(std::move(*text));
  }
  return out;
}

// A member that is absent or null gives nothing; otherwise a string.
Result<std::optional<std::string>> optional_string(const Json& object, std::string_view name,
                                                   const std::string& path) {
  // The outer Result carries a type error and the inner optional carries absence, so callers test
  // the Result first and then decide what absence means.
  if (!object.contains(name) || object[name].is_null()) return std::optional<std::string>{};
  auto text = json::to_string(object[name], json::member_path(path, name));
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

// Holds the description under construction together with the lookup state the sections share. The
// section readers append to description_ and return the first error, so a failed load never hands
// out a half-filled description.
class Loader {
 public:
  explicit Loader(const std::filesystem::path& base_dir) : base_dir_(base_dir) {
    // The default storage of the tables goes in first, so that it is in place when
    // read_layout_options runs at the end of load.
    description_.tables = default_table_storage();
  }

  Result<ModuleDescription> load(const Json& root) {
    if (auto ok = json::expect_object(root, ""); !ok) return std::unexpected(ok.error());
    // This list covers the whole root object, including members such as header and blocks that the
    // class does not read itself; the root is passed on to read_layout_options for them.
    auto ok = json::allow_only(root, "",
                               {"metadata", "header", "relations", "entities", "aliases", "sources", "facts", "groups",
                                "summaries", "always_write_optional_tables", "dictionary", "dictionary_capacity",
                                "dictionary_file", "search_index_file", "blocks", "tables", "compression_level",
                                "signing_key_file"});
    // From here on each step runs only while ok holds, so the first error is the one returned.
    // Keep the order: sources must precede facts, and entities and facts must precede summaries,
    // or references would be resolved against lists that are still empty.
    if (ok && root.contains("metadata")) description_.metadata = json::dump(root["metadata"]);
    if (ok && root.contains("relations")) ok = relations(root["relations"]);
    if (ok && root.contains("entities")) ok = entities(root["entities"]);
    if (ok && root.contains("aliases")) ok = aliases(root["aliases"]);
    if (ok && root.contains("sources")) ok = sources(root["sources"]);
    if (ok && root.contains("facts")) ok = facts(root["facts"]);
    if (ok && root.contains("groups")) ok = groups(root["groups"]);
    if (ok && root.contains("summaries")) ok = summaries(root["summaries"]);
    if (ok) ok = read_layout_options(root, base_dir_, description_);
    if (!ok) return std::unexpected(ok.error());
    // Without the move the member would be copied, as it is not a local variable. The loader is
    // left without its description, so load is meant for a single call.
    return std::move(description_);
  }

 private:
  Result<void> relations(const Json& value) {
    if (auto ok = json::expect_array(value, "relations"); !ok) return ok;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string path = json::element_path("relations", i);
      const Json& element = value[i];
      auto ok = json::expect_object(element, path);
      if (ok) ok = json::allow_only(element, path, {"name", "surfaces"});
      if (!ok) return ok;
      RelationDescription relation;
      // The presence test matters because operator[] on a const Json must not be used with a name
      // that is absent. A null value stands in for the missing name and goes through the same type
      // check.
      auto name = json::to_string(element.contains("name") ? element["name"] : Json(), path + ".name");
      if (!name) return std::unexpected(name.error());
      relation.name = std::move(*name);
      if (element.contains("surfaces")) {
        auto surfaces = string_list(element["surfaces"], path + ".surfaces");
        if (!surfaces) return std::unexpected(surfaces.error());
        relation.surfaces = std::move(*surfaces);
      }
      description_.relations.push_back(std::move(relation));
    }
    return {};
  }

  Result<void> entities(const Json& value) {
    auto names = string_list(value, "entities");
    if (!names) return std::unexpected(names.error());
    description_.entities = std::move(*names);
    return {};
  }

  Result<void> aliases(const Json& value) {
    if (auto ok = json::expect_object(value, "aliases"); !ok) return ok;
    // Surfaces are distinct here, since parse_module_description refuses a member that appears
    // twice in one object. Each stored pair holds the surface first and the entity name second.
    for (const auto& [surface, entity] : value.items()) {
      auto name = json::to_string(entity, json::member_path("aliases", surface));
      if (!name) return std::unexpected(name.error());
      description_.aliases.emplace_back(surface, std::move(*name));
    }
    return {};
  }

  Result<void> sources(const Json& value) {
    if (auto ok = json::expect_array(value, "sources"); !ok) return ok;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string path = json::element_path("sources", i);
      const Json& element = value[i];
      auto ok = json::expect_object(element, path);
      if (ok) ok = json::allow_only(element, path, {"key", "title", "locator"});
      // The key is recorded before the source is stored, under the position i it is about to get.
      // This holds because each element that passes adds exactly one source.
      if (ok) ok = record_key(element, path, i, source_keys_);
      if (!ok) return ok;
      auto title = optional_string(element, "title", path);
      if (!title) return std::unexpected(title.error());
      auto locator = optional_string(element, "locator", path);
      if (!locator) return std::unexpected(locator.error());
      // An absent title or locator becomes an empty string, so later code cannot tell the two
      // apart.
      description_.sources.push_back({title->value_or(""), locator->value_or("")});
    }
    return {};
  }

  Result<void> facts(const Json& value) {
    if (auto ok = json::expect_array(value, "facts"); !ok) return ok;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string path = json::element_path("facts", i);
      // fact_at records the key under i but leaves storing to this loop, so positions in
      // fact_keys_ and in description_.facts agree.
      auto fact = fact_at(value[i], path, i);
      if (!fact) return std::unexpected(fact.error());
      description_.facts.push_back(std::move(*fact));
    }
    return {};
  }

  // Builds one fact without resolving its names: subject, relation and object stay text. Only the
  // source becomes a position, for which the sources must have been read already.
  Result<FactDescription> fact_at(const Json& element, const std::string& path, std::size_t index) {
    auto ok = json::expect_object(element, path);
    if (ok) ok = json::allow_only(element, path,
                                  {"key", "subject", "relation", "object", "confidence", "evidence", "source",
                                   "statement"});
    if (ok) ok = record_key(element, path, index, fact_keys_);
    if (!ok) return std::unexpected(ok.error());
    FactDescription fact;
    auto subject = json::to_string(element.contains("subject") ? element["subject"] : Json(), path + ".subject");
    if (!subject) return std::unexpected(subject.error());
    fact.subject = std::move(*subject);
    auto relation = optional_string(element, "relation", path);
    if (!relation) return std::unexpected(relation.error());
    // Relation and object stay optional, so a fact without them remains distinct from one with an
    // empty string. The statement is flattened to an empty string instead.
    fact.relation = std::move(*relation);
    auto object = optional_string(element, "object", path);
    if (!object) return std::unexpected(object.error());
    fact.object = std::move(*object);
    auto statement = optional_string(element, "statement", path);
    if (!statement) return std::unexpected(statement.error());
    fact.statement = statement->value_or("");
    // When the member is absent, the default value in FactDescription stays in force.
    if (element.contains("confidence")) {
      auto confidence = json::to_number(element["confidence"], path + ".confidence");
      if (!confidence) return std::unexpected(confidence.error());
      fact.confidence = *confidence;
    }
    // The limit 0xFF matches the one byte that evidence is stored in, so the cast loses nothing.
    ok = json::read_optional_uint(element, path, "evidence", 0xFF, [&](auto n) { fact.evidence = static_cast<std::uint8_t>(n); });
    if (!ok) return std::unexpected(ok.error());
    if (element.contains("source") && !element["source"].is_null()) {
      // The source list is complete at this point, so its size is the bound for a reference given
      // as an index.
      auto source = json::to_reference(element["source"], path + ".source", source_keys_, description_.sources.size());
      if (!source) return std::unexpected(source.error());
      fact.source = static_cast<std::uint32_t>(*source);
    }
    return fact;
  }

  // Gives positions in the description's fact list, not fact ids, in the order written and with
  // repeats kept. Groups store these positions, while sentences_document translates them into ids.
  Result<std::vector<std::size_t>> fact_references(const Json& value, const std::string& path) {
    if (auto ok = json::expect_array(value, path); !ok) return std::unexpected(ok.error());
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto index = json::to_reference(value[i], json::element_path(path, i), fact_keys_, description_.facts.size());
      if (!index) return std::unexpected(index.error());
      out.push_back(*index);
    }
    return out;
  }

  Result<void> groups(const Json& value) {
    if (auto ok = json::expect_array(value, "groups"); !ok) return ok;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string path = json::element_path("groups", i);
      const Json& element = value[i];
      auto ok = json::expect_object(element, path);
      if (ok) ok = json::allow_only(element, path, {"statement", "facts"});
      if (!ok) return ok;
      auto statement = optional_string(element, "statement", path);
      if (!statement) return std::unexpected(statement.error());
      // A group without the facts member gets an empty array, which passes the array check, so it
      // is accepted with no members.
      auto members = fact_references(element.contains("facts") ? element["facts"] : Json::array(), path + ".facts");
      if (!members) return std::unexpected(members.error());
      description_.groups.push_back({statement->value_or(""), std::move(*members)});
    }
    return {};
  }

  Result<void> summaries(const Json& value) {
    if (auto ok = json::expect_array(value, "summaries"); !ok) return ok;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string path = json::element_path("summaries", i);
      const Json& element = value[i];
      auto ok = json::expect_object(element, path);
      if (ok) ok = json::allow_only(element, path, {"key", "document", "sentences"});
      // The two tests are equal when both members are present and when neither is, so one
      // comparison rejects both cases.
      if (ok && element.contains("document") == element.contains("sentences")) {
        ok = fail(path + ": expected either \"document\" or \"sentences\"");
      }
      if (!ok) return ok;
      auto key = summary_key(element.contains("key") ? element["key"] : Json(), path + ".key");
      if (!key) return std::unexpected(key.error());
      std::string document;
      if (element.contains("document")) {
        // The document is serialized again from the parsed value, so the spacing of the
        // description is not kept.
        document = json::dump(element["document"]);
      } else {
        auto built = sentences_document(element["sentences"], path + ".sentences");
        if (!built) return std::unexpected(built.error());
        document = std::move(*built);
      }
      description_.summaries.push_back({std::move(*key), std::move(document)});
    }
    return {};
  }

  Result<std::string> summary_key(const Json& value, const std::string& path) {
    // A string is used as it is. For an array, the detailed error from string_list is replaced by
    // one that names both accepted forms.
    if (value.is_string()) return value.get<std::string>();
    auto parts = string_list(value, path);
    if (!parts) return fail(path + ": expected a string or an array of strings");
    // For example, the parts t, ginger and does become a 13-byte key: 1 + 6 + 4 bytes of text and
    // two separators. A single part gives the same key as the plain string, and an empty array
    // gives an empty key.
    return fmt::format("{}", fmt::join(*parts, "\x1F"));
  }

  // Fact references become fact ids, which depend on every entity and fact read so far.
  Result<std::string> sentences_document(const Json& value, const std::string& path) {
    if (auto ok = json::expect_array(value, path); !ok) return std::unexpected(ok.error());
    // Ids are assigned once, at the first summary with sentences, and reused for later ones. That
    // holds because the entities and facts no longer change once summaries are being read; a
    // description without sentences skips the work here.
    if (!ids_) {
      auto ids = assign_ids(description_);
      if (!ids) return std::unexpected(ids.error());
      ids_ = std::move(*ids);
    }
    // Starts as an array because a default Json is null, and an empty sentence list would
    // otherwise be written as null.
    Json sentences = Json::array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string sentence_path = json::element_path(path, i);
      const Json& sentence = value[i];
      // The size is checked first so that elements 0 and 1 are known to exist below.
      if (!sentence.is_array() || sentence.size() != 2) return fail(sentence_path + ": expected [text, [facts]]");
      auto text = json::to_string(sentence[0], sentence_path + "[0]");
      if (!text) return std::unexpected(text.error());
      auto members = fact_references(sentence[1], sentence_path + "[1]");
      if (!members) return std::unexpected(members.error());
      Json fact_ids = Json::array();
      // fact_ids is indexed by position in the description: if it holds 2, 0, 1, references to
      // facts 0 and 2 are written as 2 and 1.
      for (const std::size_t member : *members) fact_ids.push_back(ids_->fact_ids[member]);
      sentences.push_back(Json::array({*text, fact_ids}));
    }
    // A braced list whose items are all pairs starting with a string becomes a JSON object, here
    // with the single member s.
    return json::dump(Json{{"s", sentences}});
  }

  // Only a reference, so the path must outlive the loader; parse_module_description ensures this
  // by using the loader within its own call.
  const std::filesystem::path& base_dir_;
  ModuleDescription description_;
  Keys fact_keys_;
  Keys source_keys_;
  // Empty until a summary with sentences needs fact ids.
  std::optional<IdAssignment> ids_;
};

}  // namespace

Result<ModuleDescription> parse_module_description(std::string_view json_text, const std::filesystem::path& base_dir) {
  // The loader itself checks every type before reading; the catch covers parse errors and
  // anything the library might still throw.
  try {
    // A member named twice in one object would otherwise keep only its last value, silently
    // dropping, say, one of two entities an alias was meant for.
    std::vector<std::set<std::string>> open_objects;
    // Only the first repeated name is kept for the message. It is looked at after the parse, so a
    // syntax error anywhere in the text is reported instead.
    std::optional<std::string> repeated;
    // The stack holds one set of names for each object still open, with the innermost at the back.
    // A name may therefore recur at another depth: {"a": {"a": 1}} passes, while {"a": 1, "a": 2}
    // is refused. Arrays need no entry, as names occur only in objects. Returning true keeps every
    // parsed value.
    const Json root = Json::parse(json_text, [&](int, Json::parse_event_t event, Json& parsed) {
      if (event == Json::parse_event_t::object_start) open_objects.emplace_back();
      if (event == Json::parse_event_t::object_end) open_objects.pop_back();
      if (event == Json::parse_event_t::key && !open_objects.back().insert(parsed.get<std::string>()).second &&
          !repeated) {
        repeated = parsed.get<std::string>();
      }
      return true;
    });
    if (repeated) return fail(fmt::format("member {:?} appears twice in one object", *repeated));
    return Loader(base_dir).load(root);
  } catch (const nlohmann::json::exception& error) {
    return fail(error.what());
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

Result<ModuleDescription> load_module_description(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // The text is a view into bytes, which stays alive through the call. The file's own folder
  // serves as the base for relative paths.
  auto description = parse_module_description({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, path.parent_path());
  if (!description) return fail(path.string() + ": " + description.error().message);
  return description;
}

}  // namespace tolvaran::writer
