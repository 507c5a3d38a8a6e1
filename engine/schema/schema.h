#pragma once
// The schema of an index: its fields in Field order, each with a name and a type carrying the
// type's options, and a map from name to Field. A schema is built once and shared read-only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/schema/field_type.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

// A field's position in its schema, counting from 0 in entry order.
using Field = std::uint32_t;

struct FieldEntry {
  std::string name;
  FieldType field_type;

  bool operator==(const FieldEntry&) const = default;
};

// A field addressed by a full path, and the rest of the path after the field's name.
struct FieldAndPath {
  Field field;
  std::string_view rest;  // a sub-range of the path given
};

class Schema {
 public:
  std::span<const FieldEntry> fields() const { return entries_; }
  std::size_t num_fields() const { return entries_.size(); }

  // The field named exactly `name`, or FieldDoesNotExist.
  EngineResult<Field> get_field(std::string_view name) const;
  // Only Fields that this schema gave are valid here; any other is a broken invariant.
  const FieldEntry& get_field_entry(Field field) const;
  const std::string& get_field_name(Field field) const;

  // The field that a full path ("attrs.k", "a\.b.c") addresses: the whole path when it names
  // a field, else the longest prefix before an unescaped dot that names one, written as is or
  // with its escapes removed.
  std::optional<FieldAndPath> find_field_by_path(std::string_view full_path) const;
  // The fast-field column a full path addresses: none for an unknown path or a sub-path of a
  // field that is not a JSON object; an error when the field has no fast-field column.
  EngineResult<std::optional<std::string>> resolve_fast_field_column(std::string_view full_path) const;

 private:
  friend class SchemaBuilder;

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::optional<Field> lookup(std::string_view name) const;

  std::vector<FieldEntry> entries_;
  std::unordered_map<std::string, Field, NameHash, std::equal_to<>> by_name_;
};

using SchemaHandle = std::shared_ptr<const Schema>;

// Builds a schema one entry at a time; names must be unique.
class SchemaBuilder {
 public:
  // Gives the entry the next Field number; a name already present is refused with
  // "Field already exists in schema {name}".
  std::expected<Field, std::string> add_field(FieldEntry entry);
  // Seals the entries added so far into a shared schema; the builder is left empty.
  SchemaHandle build();

 private:
  std::shared_ptr<Schema> schema_ = std::make_shared<Schema>();
};

// Adds one entry to the schema under construction; a repeated name is a SchemaError.
EngineResult<Field> build_schema(SchemaBuilder& builder, FieldEntry entry);

}  // namespace orvalin
