#pragma once
// Reading members of JSON documents whatever their shape: module documents and request bodies.
#include <string>

#include <nlohmann/json.hpp>

namespace tolvaran {

// The member `name` of an object; null when the document is not an object or lacks it.
template <class JsonValue>
const JsonValue* object_member(const JsonValue& document, const char* name) {
  if (!document.is_object()) return nullptr;
  const auto found = document.find(name);
  return found == document.end() ? nullptr : &*found;
}

// The member when it is a JSON string, else null.
template <class JsonValue>
const std::string* string_member(const JsonValue& document, const char* name) {
  const JsonValue* member = object_member(document, name);
  return member && member->is_string() ? &member->template get_ref<const std::string&>() : nullptr;
}

// The member when it is a JSON boolean, else `otherwise`.
template <class JsonValue>
bool boolean_member(const JsonValue& document, const char* name, bool otherwise) {
  const JsonValue* member = object_member(document, name);
  return member && member->is_boolean() ? member->template get<bool>() : otherwise;
}

}  // namespace tolvaran
