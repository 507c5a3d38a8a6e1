/*
 * Works out what a module is called and how its version compares. Names come from the metadata
 * first and from the file name when a member is missing, then pass through display_module_name,
 * which replaces one particular module's name. Versions become lists of numbers that
 * version_parts_greater can order.
 */
#include "src/modules/module_names.h"

#include <algorithm>
#include <charconv>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/modules/json_members.h"
#include "src/search/index_names.h"

namespace tolvaran {
namespace {

// "herbs-1.2.0" -> "herbs"; a stem whose last "-" part is not made of digits and dots (with at
// least one dot) stays whole.
std::string strip_version_ending(const std::string& stem) {
  const std::size_t dash = stem.rfind('-');
  // A dash at the very start is no version mark, as cutting there would leave an empty name:
  // "-1.2" stays whole.
  if (dash == std::string::npos || dash == 0) return stem;
  const std::string_view tail = std::string_view(stem).substr(dash + 1);
  const bool versionlike = !tail.empty() && tail.find('.') != std::string_view::npos &&
                           std::all_of(tail.begin(), tail.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
  return versionlike ? stem.substr(0, dash) : stem;
}

// Anything but a whole number that fits 64 bits counts as 0: "+7" gives 7, while "", "12b" and an
// overflowing part give 0.
std::uint64_t parse_version_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size()) return 0;
  return value;
}

}  // namespace

std::string file_name_text(const std::filesystem::path& path) { return utf8_lossy(path.filename().native()); }

std::string file_stem_text(const std::filesystem::path& path) { return module_index_name(path); }

std::string read_module_slug(const ModuleFile& module) {
  if (const std::string* slug = string_member(module.metadata.json(), "module_slug"); slug && !slug->empty())
    return *slug;
  return file_stem_text(module.path);
}

std::string read_module_name(const ModuleFile& module) {
  const std::string stem = file_stem_text(module.path);
  const std::string* name_member = string_member(module.metadata.json(), "module_name");
  const std::string name = name_member ? *name_member : stem;
  const std::string* slug_member = string_member(module.metadata.json(), "module_slug");
  // The slug serves only to recognise the renamed module, so the version is cut from it but not
  // from a name taken from the stem.
  const std::string slug = slug_member && !slug_member->empty() ? *slug_member : strip_version_ending(stem);
  return display_module_name(slug, name);
}

std::string display_module_name(std::string_view slug, std::string_view name) {
  if (equals_ignoring_ascii_case(slug, "alternative-medicine")) return "Natural Medicine";
  if (equals_ignoring_ascii_case(trim_white_space(name), "Alternative Medicine")) return "Natural Medicine";
  return std::string(name);
}

ModuleVersion parse_module_version(const ModuleFile& module) {
  ModuleVersion version{.parts = {}, .build_time = module.build_time};
  std::string_view text = module.version_text;
  if (text.empty()) {
    version.parts.push_back(0);
    return version;
  }
  // "1.2.0" gives 1, 2, 0. An empty part still counts, so "1." gives 1, 0.
  while (true) {
    const std::size_t dot = text.find('.');
    version.parts.push_back(parse_version_part(text.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return version;
}

bool version_parts_greater(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  // The arguments are swapped to turn "less" into "greater". Parts compare as numbers, so 1.10 is
  // above 1.9; a longer list beats its own prefix, so 1.2.0 is above 1.2, and equal lists give
  // false.
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

}  // namespace tolvaran
