#pragma once
// Reading JSON from outside (request bodies, update manifests) in time linear in its size and
// memory bounded by its limits: a first pass counts depth, the members of each object and the
// values of the whole document, holding nothing, and refuses the document at the first one
// over its limit; only then is the document built. Objects are built with a hash of their
// keys, so that an object of many keys costs no more than an array of as many values.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvaran {

struct JsonLimits {
  std::size_t max_depth;    // arrays and objects open at once, the outermost counting as 1
  std::size_t max_members;  // members of any one object
  std::size_t max_values;   // values of the whole document, containers and members' values included
};

// The chat API's bodies: conversations of thousands of messages, a response schema or a
// token-bias map of some hundred keys stay far below these.
inline constexpr JsonLimits kChatBodyLimits{.max_depth = 64, .max_members = 1'000, .max_values = 100'000};
// The page's own requests (save, settings, download): flat objects of a few members.
inline constexpr JsonLimits kPageBodyLimits{.max_depth = 64, .max_members = 256, .max_values = 4'096};
// Update manifests and module catalogues: a list of some hundred modules of a dozen values each.
inline constexpr JsonLimits kManifestLimits{.max_depth = 64, .max_members = 1'000, .max_values = 100'000};

// Limits that no text of `bytes` bytes can pass, for the program's own JSON (module sections and
// records): read by this parser only for a document that ends without allocating.
constexpr JsonLimits limits_by_size(std::size_t bytes) {
  return {.max_depth = bytes, .max_members = bytes, .max_values = bytes};
}

// Why a text was refused: the parser's own description of the fault (where the text ended or
// which character was wrong), or, with `over_limit`, the limit that it passed.
struct JsonRefusal {
  std::string message;
  bool over_limit = false;
};

// The one JSON value that `text` holds. Duplicate keys keep the last value, at the place of
// the first.
std::expected<nlohmann::ordered_json, JsonRefusal> parse_bounded_json(std::string_view text, const JsonLimits& limits);

}  // namespace tolvaran
