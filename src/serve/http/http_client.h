#pragma once
// A plain HTTP(S) GET for the busy-port probe: one request, an overall time limit, a bounded
// body, no proxy, and no headers of our own (the client library's defaults apply). Redirects
// are not followed: the answer of the address asked is the one that counts.
#include <chrono>
#include <cstddef>
#include <string>

#include "base/error.h"

namespace tolvaran {

struct HttpGetResult {
  long status = 0;
  std::string body;  // the raw bytes; callers that show it decide how to treat invalid UTF-8
};

// GETs `url` (http or https only). `overall_limit` covers the whole exchange, connecting
// included. Errors: a failed connection, the limit passing, a body longer than `body_limit`
// bytes, or any other transfer failure, each as a sentence naming the URL.
Result<HttpGetResult> http_get(const std::string& url, std::chrono::milliseconds overall_limit, std::size_t body_limit);

}  // namespace tolvaran
