/*
 * Compares the manifest's module list with the installed modules and builds the record of what can
 * be updated or added. Each entry passes through slug, duplicate and version checks, is matched to
 * an installed module by slug, and goes to `updates` if it is newer or to `available` if nothing
 * matches. An entry that fails a check is skipped without affecting the others. A manifest without
 * a module list gives an "unavailable" record with both lists empty.
 */
#include "src/updates/module_catalogue.h"

#include <algorithm>
#include <set>
#include <string>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/json/json_building.h"
#include "src/modules/module_names.h"
#include "src/updates/manifest.h"
#include "src/updates/update_rules.h"

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;

// Upper case is absent because catalogue_slug lowers the text first.
bool is_slug_char(char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '_'; }

std::string catalogue_slug(const Json& entry) {
  std::string slug = get_json_string(nullptr, entry, "slug", 80);
  for (char& c : slug) c = ascii_lower(c);
  // An empty result tells the caller to skip the entry, so a bad character rejects the whole slug
  // instead of being dropped from it.
  if (slug.empty() || slug.size() > 80 || !std::all_of(slug.begin(), slug.end(), is_slug_char)) return {};
  return slug;
}

// Lower-cased address without its query or fragment ends in ".qem".
bool names_module_file(std::string_view address) {
  // Without a "?" or "#" the search gives npos and the whole address is kept. A path ending in
  // "Pack.QEM?x=1" is cut and lowered to "pack.qem" and matches, while "get?file=pack.qem" does
  // not.
  std::string path(address.substr(0, address.find_first_of("?#")));
  for (char& c : path) c = ascii_lower(c);
  return path.ends_with(".qem");
}

bool is_newer_entry(const std::string& version, const std::string& built_at, const InstalledModule& installed) {
  // Versions decide alone when both sides have one, even if the build times disagree; the times
  // count only when a version is missing.
  if (!version.empty() && !installed.version.empty()) return is_newer_version(version, installed.version);
  const std::string_view entry_time = trim_white_space(built_at);
  const std::string_view installed_time = trim_white_space(installed.built_at);
  // Times are compared as text, which follows real time only if both use the same fixed-width,
  // year-first form. A blank time on either side means not newer.
  return !entry_time.empty() && !installed_time.empty() && built_at > installed.built_at;
}

}  // namespace

std::vector<InstalledModule> snapshot_installed_modules(const std::vector<InstalledModule>& installed) {
  return installed;
}

JsonDocument check_module_catalogue(const Json& manifest, const std::vector<InstalledModule>& installed) {
  const Json* list = manifest_module_list(manifest);
  // The record still carries both lists, so a reader finds the same members whatever the status.
  if (!list) {
    JsonDocument record(Json::object());
    json_member(record.json(), "status") = "unavailable";
    json_member(record.json(), "updates") = Json::array();
    json_member(record.json(), "available") = Json::array();
    json_member(record.json(), "detail") = "The module list is not in the expected form.";
    return record;
  }

  JsonDocument updates(Json::array());
  JsonDocument available(Json::array());
  std::set<std::string> claimed;
  // The cap counts list elements, including those skipped below.
  const std::size_t count = std::min(list->size(), kMaxCatalogueEntries);
  for (std::size_t i = 0; i < count; ++i) {
    const Json& element = (*list)[i];
    if (!element.is_object()) continue;
    const std::string slug = catalogue_slug(element);
    // The slug is claimed before the version is looked at, so the first entry wins even if it is
    // then skipped, and a later one with the same slug is ignored.
    if (slug.empty() || !claimed.insert(slug).second) continue;
    const std::string built_at = get_json_string(nullptr, element, "built_at", 40);
    const std::string version = get_json_string(nullptr, element, "version", 40);
    // An entry without a version stays in; if the module is installed, its build time decides.
    if (!version.empty() && !is_catalogue_version(version)) continue;

    // The catalogue's slug is already lower case but an installed one may not be, so the case is
    // ignored.
    const auto match = std::find_if(installed.begin(), installed.end(), [&](const InstalledModule& module) {
      return equals_ignoring_ascii_case(module.slug, slug);
    });
    const bool is_new = match == installed.end();
    if (!is_new && !is_newer_entry(version, built_at, *match)) continue;

    const std::string url = get_json_string(nullptr, element, "url", 600);
    const std::optional<std::string> valid_url = is_valid_update_address(url);
    // A version that no module file can carry would be refused after the download.
    const bool version_installable = version.empty() || is_module_version_text(version);
    // The order guards the dereference: valid_url is read only once is_allowed_download_url has
    // accepted the address.
    const bool downloadable = is_allowed_download_url(url) && names_module_file(*valid_url) && version_installable;
    std::string name = get_json_string(nullptr, element, "name", 120);
    if (name.empty()) name = slug;

    // The reference points into the array and holds until the next entry is added to it, so it is
    // taken anew for each element.
    Json& record = (is_new ? available : updates).json().emplace_back(Json::object());
    json_member(record, "slug") = slug;
    json_member(record, "name") = display_module_name(slug, name);
    json_member(record, "description") = get_json_string(nullptr, element, "description", 400);
    json_member(record, "version") = version;
    json_member(record, "published") = get_json_string(nullptr, element, "published", 40);
    json_member(record, "built_at") = built_at;
    json_member(record, "facts") = get_json_count(element, "facts");
    json_member(record, "size_bytes") = get_json_count(element, "size_bytes");
    // Without a valid address the record links to the publisher's home page, so `url` alone does
    // not say that there is a file to fetch; `downloadable` does.
    json_member(record, "url") = valid_url ? *valid_url : std::string(kPublisherHomePage);
    json_member(record, "downloadable") = downloadable;
    json_member(record, "notes") = get_json_string(nullptr, element, "notes", 400);
    // For a new module `match` is the end iterator and must not be dereferenced.
    if (!is_new) {
      json_member(record, "installed_version") = match->version;
      json_member(record, "installed_built_at") = match->built_at;
    }
  }

  // Counted before the lists are moved into the record below, since the sentence needs both
  // numbers: 2 updates and 1 new module give "2 update(s), 1 more module(s) available."
  const std::size_t update_count = updates.json().size();
  const std::size_t available_count = available.json().size();
  JsonDocument record(Json::object());
  json_member(record.json(), "status") = "ok";
  json_member(record.json(), "detail") =
      update_count == 0 && available_count == 0
          ? std::string("Every published module is installed and current.")
          : fmt::format("{} update(s), {} more module(s) available.", update_count, available_count);
  set_json_member(record.json(), "updates", std::move(updates));
  set_json_member(record.json(), "available", std::move(available));
  return record;
}

}  // namespace tolvaran
