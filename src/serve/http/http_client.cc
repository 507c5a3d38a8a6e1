#include "src/serve/http/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace tolvaran {

namespace {

struct EasyHandleCloser {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleCloser>;

// The library's global set-up, once per process; thread-safe through the static's guard.
bool global_setup_done() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return done;
}

struct BodySink {
  std::string body;
  std::size_t limit = 0;
  bool over_limit = false;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* context) {
  auto& sink = *static_cast<BodySink*>(context);
  const std::size_t bytes = size * count;
  if (bytes > sink.limit - sink.body.size()) {
    sink.over_limit = true;
    return 0;  // a short count makes the library end the transfer with CURLE_WRITE_ERROR
  }
  sink.body.append(data, bytes);
  return bytes;
}

}  // namespace

Result<HttpGetResult> http_get(const std::string& url, std::chrono::milliseconds overall_limit,
                               std::size_t body_limit) {
  if (!global_setup_done()) return fail(fmt::format("GET {} failed: the HTTP client could not be set up.", url));
  EasyHandle handle(curl_easy_init());
  if (!handle) return fail(fmt::format("GET {} failed: the HTTP client could not be set up.", url));

  BodySink sink;
  sink.limit = body_limit;
  char detail[CURL_ERROR_SIZE] = {};
  const long limit_ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(overall_limit.count(), 1));
  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limit_ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limit_ms);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no signal-based time-outs in a threaded program
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // the probe asks this computer, never a proxy
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

  const CURLcode code = curl_easy_perform(curl);
  if (sink.over_limit) return fail(fmt::format("GET {} failed: the answer is longer than {} bytes.", url, body_limit));
  if (code == CURLE_OPERATION_TIMEDOUT)
    return fail(fmt::format("GET {} failed: no complete answer within {} ms.", url, overall_limit.count()));
  if (code != CURLE_OK) {
    const std::string_view reason = detail[0] != '\0' ? std::string_view(detail) : curl_easy_strerror(code);
    return fail(fmt::format("GET {} failed: {}.", url, reason));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return HttpGetResult{.status = status, .body = std::move(sink.body)};
}

}  // namespace tolvaran
