/*
 * Performs one GET through libcurl and follows redirects itself, with a new handle for each hop.
 * https_get checks the address, then shares a Hop with the callbacks: on_header_line gathers the
 * head and tells a redirect from a final answer, on_body passes pieces to the receiver, and
 * on_progress enforces the silence limit. When the transfer ends, the flags left in the Hop decide
 * between another hop and an outcome. The address rule uses libcurl's own URL parser, so the check
 * and the transfer read an address the same way.
 */
#include "src/updates/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/text/ascii.h"
#include "src/shell/program_version.h"
#include "src/updates/root_certificates.h"

namespace tolvaran {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyCloser {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlCloser {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlText {
  void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlText>;

// The library's global set-up runs while the program loads, on the main thread and before
// any thread of ours exists, as the library asks; the TLS library's own state is made there too.
const bool kGlobalSetupDone = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

bool global_setup_done() { return kGlobalSetupDone; }

std::string lower_ascii(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
  // Owned before the copy is made, so the library's text is freed even if building the string
  // throws.
  CurlString owned(raw);
  return std::string(owned.get());
}

// A redirect target, possibly relative, resolved against the address that sent it.
std::optional<std::string> resolve_reference(const std::string& base, const std::string& reference) {
  std::unique_ptr<CURLU, UrlCloser> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
  // Setting a relative reference on a handle that already holds an address resolves it: path /x/y
  // with reference "z" becomes /x/z. An absolute reference replaces the base.
  if (curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return url_part(url.get(), CURLUPART_URL);
}

// The status alone does not make a redirect: on_header_line also asks for a Location, and without
// one the answer goes to the receiver as final.
bool is_redirect_status(long status) { return status >= 300 && status <= 398; }

// One hop's transfer state, shared with the library's callbacks.
struct Hop {
  HttpsReceiver* receiver = nullptr;
  // Borrowed for reading the status; https_get owns the handle.
  CURL* curl = nullptr;
  HttpsHead head;
  std::optional<std::string> location;
  bool head_done = false;      // a final answer's head was handed on
  bool redirecting = false;    // this hop's answer is a redirect; its body is dropped
  bool stopped = false;        // the receiver asked to stop
  // Starts when the hop is set up, so the silence limit also covers connecting and waiting for the
  // first header.
  Clock::time_point last_data = Clock::now();
  std::chrono::milliseconds silence{0};
  bool silent_too_long = false;
};

std::string_view trim_header_value(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' || value.back() == '\n'))
    value.remove_suffix(1);
  return value;
}

// libcurl hands over one header line at a time, not null-terminated. Returning any count but the
// one received makes it abort the transfer, which is how a stop is signalled.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* context) {
  Hop& hop = *static_cast<Hop*>(context);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  hop.last_data = Clock::now();
  if (line.starts_with("HTTP/")) {  // a new answer (after 1xx): forget the previous head
    hop.head = {};
    hop.location.reset();
    return bytes;
  }
  constexpr std::string_view kLocation = "location:";
  if (starts_with_ignoring_ascii_case(line, kLocation)) {
    // Copied because the library's buffer is valid only during this call.
    hop.location = std::string(trim_header_value(line.substr(kLocation.size())));
    return bytes;
  }
  constexpr std::string_view kLength = "content-length:";
  if (starts_with_ignoring_ascii_case(line, kLength)) {
    hop.head.content_length = std::string(trim_header_value(line.substr(kLength.size())));
    return bytes;
  }
  // The line that ends a head is a bare line break, which trims to nothing.
  if (trim_header_value(line).empty()) {  // end of a head
    long status = 0;
    curl_easy_getinfo(hop.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return bytes;  // an interim answer; the real one follows
    hop.head.status = status;
    if (is_redirect_status(status) && hop.location) {
      hop.redirecting = true;
      return bytes;
    }
    // From here on a failure counts as a broken body (kReadFailed) and no longer as a missing
    // answer (kNoResponse).
    hop.head_done = true;
    if (!hop.receiver->on_head(hop.head)) {
      hop.stopped = true;
      return 0;
    }
  }
  return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* context) {
  Hop& hop = *static_cast<Hop*>(context);
  const std::size_t bytes = size * count;
  hop.last_data = Clock::now();
  // The full count is returned so that dropping the body does not look like an error to the
  // library.
  if (hop.redirecting) return bytes;
  if (!hop.head_done) return 0;  // cannot happen: a body follows its head
  // The span points into the library's buffer, so a receiver must write or copy the bytes before
  // it returns.
  if (!hop.receiver->on_body(std::span(reinterpret_cast<const std::uint8_t*>(data), bytes))) {
    hop.stopped = true;
    return 0;
  }
  return bytes;
}

// Ends a transfer that has waited longer than the silence limit for its next piece of data.
int on_progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // libcurl calls this about once a second even when nothing arrives, so a silent transfer ends
  // shortly after the limit rather than exactly on it. A non-zero answer aborts.
  Hop& hop = *static_cast<Hop*>(context);
  if (hop.silence.count() > 0 && Clock::now() - hop.last_data > hop.silence) {
    hop.silent_too_long = true;
    return 1;
  }
  return 0;
}

}  // namespace

// No scheme is guessed, so a bare host name does not parse. User information is only noted here;
// is_contactable_address is what refuses it.
std::optional<ParsedAddress> parse_remote_address(std::string_view address) {
  std::unique_ptr<CURLU, UrlCloser> url(curl_url());
  if (!url) return std::nullopt;
  const std::string text(address);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  const std::optional<std::string> scheme = url_part(url.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  ParsedAddress parsed;
  parsed.scheme = lower_ascii(*scheme);
  parsed.host = lower_ascii(*host);
  parsed.has_user_info = url_part(url.get(), CURLUPART_USER).has_value() ||
                         url_part(url.get(), CURLUPART_PASSWORD).has_value();
  return parsed;
}

bool is_contactable_address(std::string_view address) {
  const std::optional<ParsedAddress> parsed = parse_remote_address(address);
  if (!parsed || parsed->has_user_info || parsed->host.empty()) return false;
  if (parsed->scheme == "https") return true;
  if (parsed->scheme != "http") return false;
  return parsed->host == "127.0.0.1" || parsed->host == "localhost" || parsed->host == "[::1]";
}

HttpsOutcome https_get(std::string_view address, const HttpsTimeouts& timeouts, HttpsReceiver& receiver) {
  if (!global_setup_done()) return HttpsOutcome::kNoResponse;
  static const std::string user_agent = "Tolvaran/" + std::string(kProgramVersion);
  const std::string_view certificates = built_in_root_certificates();
  // Taken once, before the loop, so that all hops share the overall limit.
  const Clock::time_point start = Clock::now();

  std::string current(address);
  // With two redirects allowed, at most three requests are made: a redirect answer to the third
  // finds the counter at 2 and ends the call.
  for (int redirects = 0;; ++redirects) {
    // At the top of the loop this covers the first address and every redirect target before a
    // connection is opened.
    if (!is_contactable_address(current)) return HttpsOutcome::kNoResponse;
    std::unique_ptr<CURL, EasyCloser> handle(curl_easy_init());
    if (!handle) return HttpsOutcome::kNoResponse;
    CURL* curl = handle.get();
    Hop hop;
    hop.receiver = &receiver;
    hop.curl = curl;
    hop.silence = timeouts.silence;

    curl_blob blob{};
    blob.data = const_cast<char*>(certificates.data());
    blob.len = certificates.size();
    // The library keeps the pointer without copying, so the certificate text must stay in place
    // until the transfer is over.
    blob.flags = CURL_BLOB_NOCOPY;
    curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Following inside the library would skip the address check above and the scheme check below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    // Keeps the library from using signals for time-outs, which a program with several threads
    // needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // At least 1, because libcurl reads 0 as its own default of 300 seconds.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(timeouts.connect.count(), 1)));
    if (timeouts.overall.count() > 0) {
      const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      const auto left = timeouts.overall - used;
      // A zero would mean no limit to libcurl, so used-up time ends the call here. With 12000 ms
      // overall and 5000 used by the first hop, the second gets 7000.
      if (left.count() <= 0) return hop.head_done ? HttpsOutcome::kReadFailed : HttpsOutcome::kNoResponse;
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
    // Without this the library never calls on_progress, and the silence limit would have no
    // effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &hop);

    const CURLcode code = curl_easy_perform(curl);
    // Looked at first, because a stop by the receiver also ends the transfer with an error code
    // and would pass for a failure.
    if (hop.stopped) return HttpsOutcome::kStopped;
    if (hop.redirecting) {
      // The redirect's own body need not arrive whole: only its target counts.
      if (redirects >= kFollowedRedirects) return HttpsOutcome::kNoResponse;
      const std::optional<std::string> resolved = resolve_reference(current, *hop.location);
      if (!resolved) return HttpsOutcome::kNoResponse;
      const std::string next = *resolved;
      const std::optional<ParsedAddress> from = parse_remote_address(current);
      const std::optional<ParsedAddress> to = parse_remote_address(next);
      // Stricter than the address rule: a step from https to http is refused even for localhost,
      // which the rule alone would accept.
      if (!from || !to || (from->scheme == "https" && to->scheme != "https")) return HttpsOutcome::kNoResponse;
      current = next;
      continue;
    }
    // Must come before the general error test, which would turn an early end into kReadFailed;
    // download_file compares byte counts in this case.
    if (code == CURLE_PARTIAL_FILE && hop.head_done && !hop.silent_too_long) return HttpsOutcome::kEndedEarly;
    if (code != CURLE_OK) return hop.head_done ? HttpsOutcome::kReadFailed : HttpsOutcome::kNoResponse;
    if (!hop.head_done) {  // a finished answer whose head the callbacks did not see
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      if (status <= 0) return HttpsOutcome::kNoResponse;
      hop.head.status = status;
      // Ensures that kComplete is never returned without on_head having run.
      if (!receiver.on_head(hop.head)) return HttpsOutcome::kStopped;
    }
    return HttpsOutcome::kComplete;
  }
}

}  // namespace tolvaran
