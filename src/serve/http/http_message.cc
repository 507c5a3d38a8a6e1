#include "src/serve/http/http_message.h"

#include "base/text/ascii.h"

namespace tolvaran {

std::optional<std::string_view> find_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers)
    if (equals_ignoring_ascii_case(header.name, name)) return std::string_view(header.value);
  return std::nullopt;
}

std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace tolvaran
