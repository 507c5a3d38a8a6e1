#pragma once
// A JSON value whose end never allocates. The library's own destructor moves a container's
// children into a vector that it allocates first, inside a destructor that may not throw: with
// memory exhausted, a large document dying (while a std::bad_alloc unwinds, say) would end the
// process. tear_down_json empties a value from its deepest containers up instead, freeing as
// it goes and allocating nothing.
#include <cstddef>
#include <utility>

#include <nlohmann/json.hpp>

namespace tolvaran {

// Frees everything inside `value`, leaving an empty container or the scalar it was. Never
// allocates; in time linear in the number of values for documents up to kTearDownPath levels
// deep (the parsers' limits are 64), and still without allocating, if slower, beyond.
void tear_down_json(nlohmann::ordered_json& value) noexcept;
inline constexpr std::size_t kTearDownPath = 128;

// Owns one JSON value, torn down by tear_down_json when it goes: a body read or a reply being
// built (see json_building.h for building one in place). Read through json() or the conversion,
// so that it passes wherever a const value is taken.
class JsonDocument {
 public:
  JsonDocument() = default;
  explicit JsonDocument(nlohmann::ordered_json value) noexcept : value_(std::move(value)) {}
  // The moved-from value is null, which costs nothing to end.
  JsonDocument(JsonDocument&& other) noexcept : value_(std::move(other.value_)) {}
  JsonDocument& operator=(JsonDocument&& other) noexcept {
    if (this != &other) {
      tear_down_json(value_);  // assigning over a full value would end it the library's way
      value_ = std::move(other.value_);
    }
    return *this;
  }
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;
  ~JsonDocument() { tear_down_json(value_); }

  const nlohmann::ordered_json& json() const noexcept { return value_; }
  nlohmann::ordered_json& json() noexcept { return value_; }
  operator const nlohmann::ordered_json&() const noexcept { return value_; }  // NOLINT: read as a value

 private:
  nlohmann::ordered_json value_;
};

}  // namespace tolvaran
