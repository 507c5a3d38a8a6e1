#pragma once
// Reading members of JSON documents that modules carry, whatever their shape.
#include <string>

#include <nlohmann/json.hpp>

namespace tolvaran {

// The member `name` of an object; null when the document is not an object or lacks it.
inline const nlohmann::json* object_member(const nlohmann::json& document, const char* name) {
  if (!document.is_object()) return nullptr;
  const auto found = document.find(name);
  return found == document.end() ? nullptr : &*found;
}

// The member when it is a JSON string, else null.
inline const std::string* string_member(const nlohmann::json& document, const char* name) {
  const nlohmann::json* member = object_member(document, name);
  return member && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

}  // namespace tolvaran
