/*
 * Fetches the publisher's manifest into memory, parses it within limits and finds the parts that
 * callers need. fetch_manifest checks the address, collects the answer in a ManifestReceiver and
 * turns each kind of failure into one sentence before parse_manifest_body sees the text. The entry
 * finders return references or pointers into the document they are given, so it must outlive them.
 */
#include "src/updates/manifest.h"

#include <fmt/format.h>

#include "src/json/bounded_json.h"
#include "src/modules/json_members.h"
#include "src/updates/update_rules.h"

namespace tolvaran {

namespace {

using Json = nlohmann::ordered_json;

// Keeps the body of a successful answer, one byte past the limit at most.
class ManifestReceiver : public HttpsReceiver {
 public:
  bool on_head(const HttpsHead& head) override {
    status = head.status;
    // An error answer's body is not read; the stored status lets fetch_manifest name the error.
    return status < 400;
  }
  bool on_body(std::span<const std::uint8_t> piece) override {
    // The extra byte tells a body of exactly the limit from a longer one. With 1048000 bytes held,
    // a piece of 1000 adds only 577, reaching 1048577, and the transfer stops. The size never
    // passes that, so the subtraction cannot wrap.
    const std::size_t room = kMaxManifestBytes + 1 - body.size();
    body.append(reinterpret_cast<const char*>(piece.data()), std::min(room, piece.size()));
    return body.size() <= kMaxManifestBytes;
  }
  long status = 0;
  std::string body;
};

}  // namespace

HttpsTimeouts manifest_timeouts() {
  return {.connect = std::chrono::seconds(6), .overall = std::chrono::seconds(12), .silence = {}};
}

Result<JsonDocument> fetch_manifest(std::string_view address) { return fetch_manifest(address, manifest_timeouts()); }

Result<JsonDocument> fetch_manifest(std::string_view address, const HttpsTimeouts& timeouts) {
  const std::optional<std::string> valid = is_valid_update_address(address);
  if (!valid) return fail("The update address is not an http(s) address.");
  // Plain http is for a publisher on this computer only; anything else must be https.
  if (!is_contactable_address(*valid)) return fail("The update address is not a secure (https) address.");

  ManifestReceiver receiver;
  const HttpsOutcome outcome = https_get(*valid, timeouts, receiver);
  // The order matters: an error status and an oversized body both end as kStopped, so they are
  // told apart before the general outcome test.
  if (receiver.status == 0 || outcome == HttpsOutcome::kNoResponse)
    return fail("The update server could not be reached (offline?).");
  if (receiver.status == 404) return fail("Nothing is published at the update address yet.");
  if (receiver.status >= 400) return fail(fmt::format("The update server answered with an error (HTTP {}).", receiver.status));
  if (receiver.body.size() > kMaxManifestBytes) return fail("The update file is too large to be a manifest.");
  if (outcome != HttpsOutcome::kComplete) return fail("The update file could not be read.");  // cut short too
  return parse_manifest_body(receiver.body);
}

Result<JsonDocument> parse_manifest_body(std::string_view body) {
  auto parsed = parse_bounded_json(body, kManifestLimits);
  if (!parsed && parsed.error().over_limit)
    return fail(fmt::format("The update file is too large to be a manifest: {}.", parsed.error().message));
  if (!parsed) return fail("The update file is not valid JSON.");
  return JsonDocument(std::move(*parsed));
}

const Json& manifest_program_entry(const Json& manifest) {
  const Json* program = object_member(manifest, "program");
  // A "program" member that is not an object is ignored, and the root is read as the program
  // entry.
  return program && program->is_object() ? *program : manifest;
}

const Json* manifest_platform_entry(const Json& program) {
  const Json* platforms = object_member(program, "platforms");
  if (!platforms) return nullptr;
  // The entry's type is not checked here, so the caller must not assume an object.
  return object_member(*platforms, kManifestPlatform);
}

const Json* manifest_module_list(const Json& manifest) {
  const Json* modules = object_member(manifest, "modules");
  if (modules && modules->is_array()) return modules;
  // A root array is itself the list, which allows a manifest made of modules alone.
  return manifest.is_array() ? &manifest : nullptr;
}

}  // namespace tolvaran
