/*
 * Measures what a parsed request head occupies and looks up parts of it; the lookups copy no text
 * and return views into the caller's strings.
 */
#include "src/serve/http/http_message.h"

#include "base/text/ascii.h"

namespace tolvaran {
namespace {

// What a string holds beyond its own object: nothing while its text fits inside it.
std::size_t heap_bytes(const std::string& text) {
  // An empty string's capacity is what fits inside the object, so more means a heap block, plus
  // one byte for the terminator.
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

std::size_t memory_held(const RequestHead& head) {
  // Capacity, not size, because reserved but unused slots occupy memory too.
  std::size_t bytes = sizeof(RequestHead) + heap_bytes(head.method) + heap_bytes(head.target) +
                      heap_bytes(head.peer_address) + head.headers.capacity() * sizeof(HttpHeader);
  for (const HttpHeader& header : head.headers) bytes += heap_bytes(header.name) + heap_bytes(header.value);
  return bytes;
}

// The view dangles once `headers` changes or goes; a field with an empty value yields an empty
// view, not none.
std::optional<std::string_view> find_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers)
    if (equals_ignoring_ascii_case(header.name, name)) return std::string_view(header.value);
  return std::nullopt;
}

// Without a '?', find gives npos and substr keeps the whole target; "/a?b=1" gives "/a".
std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace tolvaran
