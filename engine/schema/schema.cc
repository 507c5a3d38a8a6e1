/*
 * Holds the name lookups, path resolution and construction of a schema. Entries live in a vector
 * indexed by Field, with a map from name to index beside it, and add_field keeps the two in step.
 * Path lookups try names against that map, and resolve_fast_field_column builds on them to produce
 * a stored column name. Once build has handed a schema out, the builder no longer refers to it.
 */
#include "engine/schema/schema.h"

#include <fmt/format.h>

#include "engine/schema/json_path_writer.h"
#include "engine/storage/debug_text.h"
#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

// Byte offsets of the dots that separate segments: a backslash makes the byte after it
// literal; a trailing backslash escapes nothing.
std::vector<std::size_t> splitting_dots(std::string_view path) {
  std::vector<std::size_t> dots;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\') {
      // Steps over the escaped byte. In "a\.b.c" the dot at offset 2 is skipped and the one at
      // offset 4 is kept.
      ++i;
    } else if (path[i] == '.') {
      dots.push_back(i);
    }
  }
  return dots;
}

std::string join_with_dots(const std::vector<std::string>& segments) {
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out.push_back('.');
    out.append(segments[i]);
  }
  return out;
}

}  // namespace

std::optional<Field> Schema::lookup(std::string_view name) const {
  const auto found = by_name_.find(name);
  if (found == by_name_.end()) return std::nullopt;
  return found->second;
}

EngineResult<Field> Schema::get_field(std::string_view name) const {
  if (auto field = lookup(name)) return *field;
  return engine_failure(FieldDoesNotExist{std::string(name)});
}

const FieldEntry& Schema::get_field_entry(Field field) const {
  // The entries are numbered from 0 without gaps, so this one comparison covers every bad Field.
  if (field >= entries_.size()) assertion_failed("field < schema.num_fields()");
  return entries_[field];
}

const std::string& Schema::get_field_name(Field field) const { return get_field_entry(field).name; }

std::optional<FieldAndPath> Schema::find_field_by_path(std::string_view full_path) const {
  // The rest is an empty view at the end of the path, so it still points into the caller's text.
  if (auto field = lookup(full_path)) return FieldAndPath{*field, full_path.substr(full_path.size())};
  const std::vector<std::size_t> dots = splitting_dots(full_path);
  // Going from the last dot backwards tries the longest prefix first.
  for (auto dot = dots.rbegin(); dot != dots.rend(); ++dot) {
    const std::string_view prefix = full_path.substr(0, *dot);
    std::optional<Field> field = lookup(prefix);
    // The prefix "a\.b" has one segment, "a.b", so it finds a field of that name.
    if (!field) field = lookup(join_with_dots(split_json_path(prefix)));
    if (field) return FieldAndPath{*field, full_path.substr(*dot + 1)};
  }
  return std::nullopt;
}

EngineResult<std::optional<std::string>> Schema::resolve_fast_field_column(std::string_view full_path) const {
  const std::optional<FieldAndPath> found = find_field_by_path(full_path);
  if (!found) return std::optional<std::string>();
  const FieldEntry& entry = entries_[found->field];
  const bool json_field = entry.field_type.tag() == FieldTypeTag::JsonObject;
  // This comes before the fast check, so a sub-path of a plain field gives no column, not an
  // error.
  if (!json_field && !found->rest.empty()) return std::optional<std::string>();
  if (!field_is_fast(entry.field_type)) {
    return engine_failure(
        InvalidArgument{fmt::format("Field {} is not configured as fast field", debug_quoted(full_path))});
  }
  if (found->rest.empty()) return std::optional<std::string>(entry.name);

  // The field's own name is one segment whatever dots it holds.
  JsonPathWriter writer;
  writer.push_segment(entry.name);
  // Set after the name is pushed. With expansion on, the rest "k\.x" is one segment whose dot then
  // becomes a separator.
  writer.set_expand_dots(entry.field_type.json_object_options()->expand_dots_enabled);
  for (const std::string& segment : split_json_path(found->rest)) writer.push_segment(segment);
  return std::optional<std::string>(writer.path());
}

std::expected<Field, std::string> SchemaBuilder::add_field(FieldEntry entry) {
  const auto field = static_cast<Field>(schema_->entries_.size());
  // The map refuses a duplicate before the vector changes, so a failed add leaves the schema and
  // the numbering as they were.
  if (!schema_->by_name_.emplace(entry.name, field).second) {
    return std::unexpected(fmt::format("Field already exists in schema {}", entry.name));
  }
  schema_->entries_.push_back(std::move(entry));
  return field;
}

SchemaHandle SchemaBuilder::build() {
  SchemaHandle sealed = std::move(schema_);
  // The move left schema_ null, and add_field dereferences it, so a fresh schema is needed before
  // the builder is used again.
  schema_ = std::make_shared<Schema>();
  return sealed;
}

EngineResult<Field> build_schema(SchemaBuilder& builder, FieldEntry entry) {
  auto field = builder.add_field(std::move(entry));
  if (!field) return engine_failure(SchemaError{std::move(field.error())});
  return *field;
}

}  // namespace orvalin
