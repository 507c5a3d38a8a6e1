/*
 * Builds the bodies of the page, model list, module list and cover routes. The page is copied with
 * its placeholders swapped for a tag that is computed on first use and then shared. The two lists
 * are returned as document trees for the caller to send, while the page and the covers come back
 * as finished responses with their own caching headers.
 */
#include "src/serve/page_routes.h"

#include "base/crypto/blake3.h"
#include "base/text/hex.h"
#include "src/modules/module_listing.h"
#include "src/render/built_in_assets.h"
#include "src/render/cover_pack.h"
#include "src/shell/program_version.h"

namespace tolvaran {

namespace {

Bytes text_bytes(std::string_view text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A module not verified yet shows "checking".
std::string_view trust_text(ModuleSignatureStatus status) {
  const std::string_view text = signature_status_text(status);
  // An empty status text stands for a module whose check has not finished, so the page still has a
  // word to show.
  return text.empty() ? "checking" : text;
}

}  // namespace

const std::string& compute_page_tag() {
  // The static local is initialised once, even when several threads ask for the tag at the same
  // time.
  static const std::string tag = [] {
    Blake3Hasher hasher;
    // The page is hashed with its placeholders still in it, so the tag does not depend on itself.
    hasher.update(text_bytes(built_in_page()));
    hasher.update(text_bytes(kProgramVersion));
    hasher.update(text_bytes(kProgramPublished));
    return encode_hex_lower(hasher.finalize()).substr(0, 12);
  }();
  return tag;
}

HttpResponse serve_page() {
  const std::string_view page = built_in_page();
  const std::string& tag = compute_page_tag();
  HttpResponse response;
  // The page size is enough room: the placeholder has 18 characters and the tag 12, so each
  // replacement shortens the text by 6.
  response.body.reserve(page.size());
  std::size_t from = 0;
  for (std::size_t at = page.find(kPageTagPlaceholder); at != std::string_view::npos;
       at = page.find(kPageTagPlaceholder, from)) {
    response.body.append(page.substr(from, at - from));
    response.body.append(tag);
    // Searching goes on behind the placeholder in the source page, so inserted tags are not
    // scanned again.
    from = at + kPageTagPlaceholder.size();
  }
  // Copies the tail after the last placeholder, or the whole page if it has none.
  response.body.append(page.substr(from));
  response.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
  response.headers.push_back({"Cache-Control", "no-store"});
  return response;
}

JsonDocument build_models_json() {
  JsonDocument reply(Json::object());
  Json& body = reply.json();
  json_member(body, "object") = "list";
  // "object" goes in before this reference is taken, because a member added later could move the
  // array that `data` refers to.
  Json& data = json_member(body, "data") = Json::array();
  Json& model = data.emplace_back(Json::object());
  json_member(model, "id") = "qea-knowledge-base";
  json_member(model, "object") = "model";
  json_member(model, "created") = 0;
  json_member(model, "owned_by") = "local";
  return reply;
}

JsonDocument build_modules_json(const KnowledgeBase& base) {
  JsonDocument modules(Json::array());
  std::uint64_t total_facts = 0;
  for (std::size_t i = 0; i < base.modules.size(); ++i) {
    const ModuleHandle& module = base.modules[i];
    // A module without listing details still gets its record, with default values in the fields
    // taken from `info`; the fact count and trust come from the module itself.
    const ModuleInfo info = build_module_info(base, i).value_or(ModuleInfo{});
    total_facts += module->fact_count;
    Json& record = modules.json().emplace_back(Json::object());
    // The display names may be fewer than the modules; the surplus modules get an empty name.
    json_member(record, "name") = i < base.display_names.size() ? base.display_names[i] : std::string();
    json_member(record, "facts") = module->fact_count;
    json_member(record, "trust") = std::string(trust_text(module->signature_status()));
    json_member(record, "slug") = info.slug;
    json_member(record, "version") = info.version;
    json_member(record, "published") = info.published;
    json_member(record, "built_at") = info.built_at;
    json_member(record, "description") = info.description;
    json_member(record, "entities") = info.entities;
    json_member(record, "sources") = info.sources;
    json_member(record, "size_bytes") = info.size_bytes;
  }
  JsonDocument reply(Json::object());
  Json& body = reply.json();
  // The count must be read before the list is moved into the reply below.
  json_member(body, "count") = modules.json().size();
  json_member(body, "app_version") = std::string(kProgramVersion);
  json_member(body, "app_published") = std::string(kProgramPublished);
  json_member(body, "total_facts") = total_facts;
  set_json_member(body, "modules", std::move(modules));
  return reply;
}

HttpResponse serve_cover_route(std::string_view path) {
  const std::optional<Bytes> image = serve_cover(path);
  if (!image) return not_found();
  HttpResponse response;
  response.body.assign(reinterpret_cast<const char*>(image->data()), image->size());
  response.headers.push_back({"Content-Type", "image/jpeg"});
  // 604800 seconds is 7 days, during which a browser may reuse the image without asking again.
  response.headers.push_back({"Cache-Control", "public, max-age=604800, immutable"});
  return response;
}

}  // namespace tolvaran
